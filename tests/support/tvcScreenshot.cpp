#include "tvcScreenshot.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>

namespace tvctest {

void captureWindow(QWidget& window, const QString& folder, const QString& name, std::size_t minimumColours) {
    if (!window.isVisible())
        window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200); // no window manager: let the server finish painting
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window.winId());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window.size());
    const QImage image = picture.toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), minimumColours) << "an empty picture";
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + "/" + name + ".png"));
}

int redPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    return red;
}

} // namespace tvctest
