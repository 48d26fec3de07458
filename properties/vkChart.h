#pragma once

#include "vkChartSlice.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <utility>
#include <vector>

class QPainter;
class QPaintEvent;

// A pie chart drawn as a flat disc seen at an angle: an elliptic top face, a
// rim of m_Depth pixels below it, and on the face one slice per entry of the
// slice list, counter-clockwise from three o'clock. What no slice covers keeps
// the face colour. No setter repaints: a change shows at the next paint.
class vkChart : public QWidget {
    Q_OBJECT

public:
    explicit vkChart(QWidget* parent = nullptr, const char* name = nullptr);
    ~vkChart() override;

    int getDepth() const { return m_Depth; }
    void setDepth(int aDepth) { m_Depth = aDepth; }
    QColor getLineColor() const { return m_LineColor; }
    void setLineColor(const QColor& aColor) { m_LineColor = aColor; }
    QColor getFaceColor() const { return m_FaceColor; }
    void setFaceColor(const QColor& aColor) { m_FaceColor = aColor; }
    QColor getRimColor() const { return m_RimColor; }
    void setRimColor(const QColor& aColor) { m_RimColor = aColor; }

    QList<vkChartSlice>& getSlices() { return m_Slices; }
    void clearSlices();
    void addSlice(int aPercent, const QColor& aColor);

    // Start angle and span of each slice, in sixteenths of a degree. Each end
    // angle comes from the running sum of percentages, so rounding never
    // accumulates: slices summing to 100 end exactly at 5760.
    static std::vector<std::pair<int, int>> sliceAngles(const QList<vkChartSlice>& aSlices);

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawSlices(QPainter* aPainter, const QRect& aFace);

private:
    int m_Depth = 9;
    QColor m_LineColor;
    QColor m_FaceColor;
    QColor m_RimColor;
    QList<vkChartSlice> m_Slices;
};
