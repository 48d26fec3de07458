/*
 * Builds one queue message from a type code and moved-in text.
 */
#include "queuePurgeSalvageItem.h"

#include <utility>

queuePurgeSalvageItem::queuePurgeSalvageItem(int type, std::string text) : m_type(type), m_text(std::move(text)) {}

queuePurgeSalvageItem::~queuePurgeSalvageItem() = default;
