// The light check box: the light follows the box, setChecked is silent, and
// an owner's slot on clicked() already sees the new light.
#include "vkSemaphoreCheckBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

enum class Light { Red, Green, Unknown };

// Which lamp is lit: the upper one red, or the lower one green.
Light lightOf(const vkSemaphoreCheckBox& box) {
    const QImage picture = box.light()->pixmap().toImage();
    if (picture.size() != QSize(12, 12))
        return Light::Unknown;
    const QColor upper(picture.pixel(6, 3));
    const QColor lower(picture.pixel(6, 9));
    if (upper.red() > 200 && lower.green() < 128)
        return Light::Red;
    if (lower.green() > 200 && upper.red() < 128)
        return Light::Green;
    return Light::Unknown;
}

} // namespace

TEST(vkSemaphoreCheckBox, newBoxIsUncheckedWithRedLight) {
    vkSemaphoreCheckBox box(nullptr, "filter");
    EXPECT_EQ(box.objectName(), "filter");
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(lightOf(box), Light::Red);
    EXPECT_EQ(box.light()->objectName(), "m_label");
    EXPECT_EQ(box.checkBox()->objectName(), "m_chechBox");
}

TEST(vkSemaphoreCheckBox, setCheckedChangesTheLightWithoutClicked) {
    vkSemaphoreCheckBox box;
    QSignalSpy clicked(box.checkBox(), &QCheckBox::clicked);
    const std::vector<std::pair<bool, Light>> steps = {
        {true, Light::Green}, {true, Light::Green}, {false, Light::Red}, {true, Light::Green}};
    for (const auto& [checked, light] : steps) {
        box.setChecked(checked);
        EXPECT_EQ(box.isChecked(), checked);
        EXPECT_EQ(lightOf(box), light);
    }
    EXPECT_EQ(clicked.count(), 0);
}

TEST(vkSemaphoreCheckBox, ownersSlotSeesTheNewLight) {
    vkSemaphoreCheckBox box;
    box.checkBox()->setText("Read");
    box.show();
    std::vector<std::pair<bool, Light>> seen;
    QObject::connect(box.checkBox(), &QCheckBox::clicked, [&] { seen.emplace_back(box.isChecked(), lightOf(box)); });

    // On the indicator, the part of the box that takes clicks whatever its width.
    const QPoint indicator(6, box.checkBox()->height() / 2);
    QTest::mouseClick(box.checkBox(), Qt::LeftButton, {}, indicator);
    QTest::qWait(QApplication::doubleClickInterval() + 50); // two clicks, not a double click
    QTest::mouseClick(box.checkBox(), Qt::LeftButton, {}, indicator);

    const std::vector<std::pair<bool, Light>> expected = {{true, Light::Green}, {false, Light::Red}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(lightOf(box), Light::Red);
}

TEST(vkSemaphoreCheckBox, lightKeepsItsSizeAndTheBoxTakesTheRest) {
    for (int width : {200, 300}) {
        vkSemaphoreCheckBox box;
        box.checkBox()->setText("Access Control");
        box.resize(width, 20);
        box.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(box.light()->size(), QSize(12, 12)) << width;
        EXPECT_EQ(box.checkBox()->width(), width - 12 - 3) << width;
        EXPECT_EQ(box.checkBox()->x(), 15) << width;
    }
}
