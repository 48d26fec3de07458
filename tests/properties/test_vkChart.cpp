// The pie chart: slice angles from the running sum, and what a paint puts
// where on the 120 x 60 chart the property dialog uses.
#include "vkChart.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

struct AnglesCase {
    const char* name;
    std::vector<int> percents;
    std::vector<std::pair<int, int>> expected; // start, span
};

QList<vkChartSlice> slicesOf(const std::vector<int>& percents) {
    QList<vkChartSlice> slices;
    for (int p : percents)
        slices.append(vkChartSlice(p, Qt::red));
    return slices;
}

// The chart painted into an image of its own size.
QImage paint(vkChart& chart) {
    chart.resize(120, 60);
    return chart.grab().toImage();
}

// A point on the top face at the angle (degrees counter-clockwise from three
// o'clock), 60 % of the way from the centre to the rim.
QPoint onFace(double degrees, int width = 120, int faceHeight = 51) {
    const double a = degrees * M_PI / 180.0;
    const double cx = width / 2.0;
    const double cy = faceHeight / 2.0;
    return QPoint(static_cast<int>(std::lround(cx + 0.6 * cx * std::cos(a))),
                  static_cast<int>(std::lround(cy - 0.6 * cy * std::sin(a))));
}

QColor colourAt(const QImage& image, QPoint p) {
    return QColor(image.pixel(p));
}

} // namespace

TEST(vkChart, sliceAnglesComeFromTheRunningSum) {
    const std::vector<AnglesCase> cases = {
        {"thirds end exactly at the full circle", {33, 33, 34}, {{0, 1900}, {1900, 1901}, {3801, 1959}}},
        {"the default shares", {5, 15}, {{0, 288}, {288, 864}}},
        {"an empty slice has no span", {0, 50, 0}, {{0, 0}, {0, 2880}, {2880, 0}}},
        {"a negative share runs clockwise", {-10, 20}, {{0, -576}, {-576, 1152}}},
        {"sums above 100 go round again", {80, 40}, {{0, 4608}, {4608, 2304}}},
        {"no slices", {}, {}},
    };
    for (const AnglesCase& c : cases)
        EXPECT_EQ(vkChart::sliceAngles(slicesOf(c.percents)), c.expected) << c.name;
}

TEST(vkChart, newChartHasItsDefaults) {
    vkChart chart(nullptr, "chart");
    EXPECT_EQ(chart.objectName(), "chart");
    EXPECT_EQ(chart.getDepth(), 9);
    EXPECT_EQ(chart.getLineColor(), QColor(Qt::black));
    EXPECT_EQ(chart.getFaceColor(), QColor(0, 0, 255));
    EXPECT_EQ(chart.getRimColor(), QColor(0, 0, 127));
    const std::vector<std::pair<int, QColor>> expected = {
        {5, QColor(255, 0, 0)}, {15, QColor(255, 0, 255)}, {0, QColor(255, 0, 0)}, {0, QColor(255, 0, 255)}};
    ASSERT_EQ(chart.getSlices().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chart.getSlices()[i].getPercent(), expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(chart.getSlices()[i].getColor(), expected[static_cast<std::size_t>(i)].second);
    }
}

TEST(vkChart, unfilledChartShowsRedThenMagentaThenBlue) {
    vkChart chart;
    const QImage image = paint(chart);
    EXPECT_EQ(colourAt(image, onFace(9)), QColor(255, 0, 0));    // inside the first 18 degrees
    EXPECT_EQ(colourAt(image, onFace(45)), QColor(255, 0, 255)); // 18 to 72 degrees
    EXPECT_EQ(colourAt(image, onFace(180)), QColor(0, 0, 255));  // the rest is face
    EXPECT_EQ(colourAt(image, onFace(300)), QColor(0, 0, 255));
}

TEST(vkChart, paintedSlicesCoverWhatTheirSharesSay) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, QColor>> slices;
        std::vector<std::pair<double, QColor>> probes; // angle on the face, colour there
    };
    const QColor face(0, 0, 255);
    const std::vector<Case> cases = {
        {"empty list leaves the face", {}, {{10, face}, {100, face}, {190, face}, {280, face}}},
        {"a whole slice covers the face", {{100, Qt::green}}, {{10, Qt::green}, {190, Qt::green}, {280, Qt::green}}},
        {"a quarter and a half",
         {{25, Qt::green}, {50, Qt::yellow}},
         {{45, Qt::green}, {135, Qt::yellow}, {225, Qt::yellow}, {315, face}}},
        {"negative share goes clockwise", {{-25, Qt::green}}, {{315, Qt::green}, {45, face}}},
        {"beyond the full circle paints over the first",
         {{75, Qt::green}, {50, Qt::yellow}},
         {{45, Qt::yellow}, {135, Qt::green}, {315, Qt::yellow}}},
    };
    for (const Case& c : cases) {
        vkChart chart;
        chart.clearSlices();
        for (const auto& [percent, colour] : c.slices)
            chart.addSlice(percent, colour);
        const QImage image = paint(chart);
        for (const auto& [angle, colour] : c.probes)
            EXPECT_EQ(colourAt(image, onFace(angle)), colour) << c.name << " at " << angle << " degrees";
    }
}

TEST(vkChart, rimLiesBelowTheFaceAndDisappearsWithoutDepth) {
    vkChart chart;
    chart.clearSlices();
    chart.setRimColor(QColor(200, 0, 0));
    QImage image = paint(chart);
    // Below the top face (height 51) but inside the bottom face: rim.
    EXPECT_EQ(colourAt(image, QPoint(60, 56)), QColor(200, 0, 0));
    // The side band's edges are drawn from y 25 to y 33 at x 0 and x 119.
    EXPECT_EQ(colourAt(image, QPoint(0, 30)), QColor(Qt::black));
    EXPECT_EQ(colourAt(image, QPoint(119, 30)), QColor(Qt::black));
    // A corner outside both faces and the band is not painted by the chart.
    EXPECT_NE(colourAt(image, QPoint(2, 58)), QColor(200, 0, 0));

    chart.setDepth(0);
    image = paint(chart);
    // The face now takes the whole height.
    EXPECT_EQ(colourAt(image, QPoint(60, 56)), QColor(0, 0, 255));
    EXPECT_EQ(colourAt(image, QPoint(60, 30)), QColor(0, 0, 255));
}

TEST(vkChart, changesShowAtTheNextPaint) {
    vkChart chart;
    chart.clearSlices();
    chart.setFaceColor(Qt::green);
    chart.setLineColor(Qt::white);
    chart.addSlice(50, Qt::yellow);
    const QImage image = paint(chart);
    EXPECT_EQ(colourAt(image, onFace(90)), QColor(Qt::yellow));
    EXPECT_EQ(colourAt(image, onFace(270)), QColor(Qt::green));
    EXPECT_EQ(colourAt(image, QPoint(0, 30)), QColor(Qt::white));
}
