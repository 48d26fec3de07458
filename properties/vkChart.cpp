/*
 * Draws a pie chart as a tilted disc. The constructor sets the colours and a depth of 9, and fills
 * in four sample slices. clearSlices and addSlice edit the slice list, and paintEvent reads it.
 * Each paint first draws the rim (skipped when the depth is 0), then the top face, then
 * drawSlices. drawSlices asks sliceAngles for one start and span pair per slice and draws a pie
 * for each slice over the face.
 */
#include "vkChart.h"

#include <QBrush>
#include <QPainter>

namespace {
// Sixteenths of a degree per percent of the full circle (5760 / 100).
constexpr double AnglePerPercent = 57.6;
} // namespace

vkChart::vkChart(QWidget* parent, const char* name)
    : QWidget(parent), m_LineColor(Qt::black), m_FaceColor(0, 0, 255), m_RimColor(0, 0, 127) {
    // A null name leaves the Qt object name unset.
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setDepth(9);
    // What a chart nobody fills shows.
    clearSlices();
    // With these sample values the first slice spans 0 to 288 sixteenths and the second 288 to
    // 1152, while both zero slices get a span of 0.
    addSlice(5, QColor(255, 0, 0));
    addSlice(15, QColor(255, 0, 255));
    addSlice(0, QColor(255, 0, 0));
    addSlice(0, QColor(255, 0, 255));
}

vkChart::~vkChart() = default;

void vkChart::clearSlices() {
    m_Slices.clear();
}

void vkChart::addSlice(int aPercent, const QColor& aColor) {
    m_Slices.append(vkChartSlice(aPercent, aColor));
}

std::vector<std::pair<int, int>> vkChart::sliceAngles(const QList<vkChartSlice>& aSlices) {
    std::vector<std::pair<int, int>> angles;
    angles.reserve(static_cast<std::size_t>(aSlices.size()));
    int start = 0;
    long long sum = 0;
    for (const vkChartSlice& slice : aSlices) {
        // Truncated toward zero, from the running sum, so rounding never accumulates.
        const int end = static_cast<int>(static_cast<double>(sum + slice.getPercent()) * AnglePerPercent);
        const int span = end - start;
        angles.emplace_back(start, span);
        start += span;
        sum += slice.getPercent();
    }
    return angles;
}

void vkChart::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_LineColor);
    const QBrush rimBrush(m_RimColor, Qt::SolidPattern);
    const QBrush faceBrush(m_FaceColor, Qt::SolidPattern);
    const int w = width();
    const int h = height();
    // The top face gives up the lowest m_Depth rows of the widget, and the rim shows there.
    const QRect face(0, 0, w, h - m_Depth);

    if (m_Depth != 0) {
        // The bottom face, then the side band between the centre lines of both faces, then its two edges.
        painter.setBrush(rimBrush);
        // This ellipse has the same size as the top face but sits m_Depth pixels lower.
        painter.drawEllipse(QRect(0, m_Depth, w, h - m_Depth));
        // This is the vertical centre of the top face. The band starting here reaches the centre
        // of the lower ellipse and fills the flat sides between the two faces.
        const int middle = (h - m_Depth) / 2;
        painter.fillRect(QRect(0, middle, w, m_Depth), rimBrush);
        painter.setPen(m_LineColor);
        painter.drawLine(0, middle, 0, middle + m_Depth - 1);
        painter.drawLine(w - 1, middle, w - 1, middle + m_Depth - 1);
    }
    // The top face is painted after the rim, so only the part of the rim below it stays visible.
    painter.setBrush(faceBrush);
    painter.drawEllipse(face);
    drawSlices(&painter, face);
}

void vkChart::drawSlices(QPainter* aPainter, const QRect& aFace) {
    // The angles are worked out again on every paint, so edits made through getSlices show at the
    // next repaint.
    const std::vector<std::pair<int, int>> angles = sliceAngles(m_Slices);
    for (int i = 0; i < m_Slices.size(); ++i) {
        aPainter->setBrush(QBrush(m_Slices[i].getColor(), Qt::SolidPattern));
        // Index i is valid for angles because sliceAngles returns one pair for each slice, in the
        // same order.
        aPainter->drawPie(aFace, angles[static_cast<std::size_t>(i)].first, angles[static_cast<std::size_t>(i)].second);
    }
}
