/*
 * Stores a slice's percentage and colour exactly as given.
 */
#include "vkChartSlice.h"

vkChartSlice::vkChartSlice(int aPercent, const QColor& aColor) : m_Percent(aPercent), m_Color(aColor) {}
