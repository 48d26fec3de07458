#pragma once

#include <QColor>

// One slice of a pie chart: its share of the full circle in percent (stored
// as given: zero, negative and sums above 100 included) and its fill colour.
class vkChartSlice {
public:
    vkChartSlice(int aPercent = 0, const QColor& aColor = QColor());

    int getPercent() const { return m_Percent; }
    void setPercent(int aPercent) { m_Percent = aPercent; }
    QColor getColor() const { return m_Color; }
    void setColor(const QColor& aColor) { m_Color = aColor; }

private:
    int m_Percent;
    QColor m_Color;
};
