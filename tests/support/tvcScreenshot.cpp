/*
 * Helpers for GUI tests that judge what widgets really put on screen. captureWindow shows a
 * window, grabs it from the X screen until the grab has the window's size and more than
 * minimumColours colours, then checks and saves it as a PNG. redPixels counts strongly red pixels
 * in a widget's own rendering. paintsAsPlainText renders a label and a plain-text twin with the
 * same settings into coverage masks and compares them.
 */
#include "tvcScreenshot.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>

namespace tvctest {

namespace {

// Samples every second pixel in each direction, so a 100×60 picture gives 50×30 = 1500 samples:
// enough to tell a blank grab from a painted one, at a quarter of the work.
std::size_t coloursOf(const QPixmap& picture) {
    const QImage image = picture.toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

void captureWindow(QWidget& window, const QString& folder, const QString& name, std::size_t minimumColours) {
    if (!window.isVisible())
        window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No window manager: the server paints a moment after the window is exposed, and later
    // still on a loaded machine, so the picture is taken again until it shows the window.
    QPixmap picture;
    // A fixed pause, then grabs retried for up to 10 s; each try overwrites picture, so the checks
    // after the loop judge the last grab taken.
    QTest::qWait(200);
    const bool painted = QTest::qWaitFor(
        [&] {
            picture = QGuiApplication::primaryScreen()->grabWindow(window.winId());
            return !picture.isNull() && picture.size() == window.size() && coloursOf(picture) > minimumColours;
        },
        10000);
    EXPECT_TRUE(painted) << "the window was never painted whole";
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window.size());
    EXPECT_GT(coloursOf(picture), minimumColours) << "an empty picture";
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + "/" + name + ".png"));
}

int redPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when red is above 150 and green and blue are below 100: (200,40,40)
            // counts, pink (200,150,150) does not.
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    return red;
}

namespace {

// The coverage of what the label paints over a transparent ground, whatever its colours.
QImage paintedShape(const QLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // render is not const, hence the cast; painting into the image leaves the label's own state
    // alone.
    const_cast<QLabel&>(label).render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Alpha8 keeps only coverage, so palette and colour differences between the two labels cannot
    // make them unequal.
    return image.convertToFormat(QImage::Format_Alpha8);
}

} // namespace

bool paintsAsPlainText(const QLabel* label) {
    // The twin copies every setting that moves or sizes glyphs, so the masks can differ only
    // through how the text is read.
    QLabel twin;
    twin.setTextFormat(Qt::PlainText);
    twin.setFont(label->font());
    twin.setPalette(label->palette());
    twin.setEnabled(label->isEnabled());
    twin.setLayoutDirection(label->layoutDirection());
    twin.setFrameStyle(label->frameStyle());
    twin.setLineWidth(label->lineWidth());
    twin.setMidLineWidth(label->midLineWidth());
    twin.setContentsMargins(label->contentsMargins());
    twin.setMargin(label->margin());
    twin.setIndent(label->indent());
    twin.setAlignment(label->alignment());
    twin.setWordWrap(label->wordWrap());
    twin.setTextInteractionFlags(label->textInteractionFlags());
    twin.setText(label->text());
    twin.resize(label->size());
    return paintedShape(twin) == paintedShape(*label);
}

} // namespace tvctest
