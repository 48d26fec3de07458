// Pictures of the trustee list view and the pie charts as the property
// dialog sizes them, on a real X server, for a person to look at.
#include "absRights.h"
#include "tvcScreenshot.h"
#include "vkChart.h"
#include "vkSemaphoreCheckBox.h"
#include "vkTrusteeListView.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

// Each bit of changeable becomes an enabled flag of the entry: a scratch entry holds changeable as
// its rights mask, and each flag index of the real entry is enabled exactly when that flag is
// checked in the scratch entry, so 0x0 leaves every flag disabled.
absTrusteeEntry trustee(const std::string& name, std::uint16_t rights, std::uint16_t changeable,
                        const std::string& path) {
    absTrusteeEntry entry;
    entry.setUserName(name);
    entry.setVolumePath(path);
    entry.setRightsMask(rights);
    absTrusteeEntry mask;
    mask.setRightsMask(changeable);
    for (int flag = 0; flag < absTrusteeEntry::FlagCount; ++flag)
        entry.enableFlag(flag, mask.isFlagChecked(flag));
    return entry;
}

} // namespace

// Skips unless the Qt platform is xcb, since the picture needs a real X server and not an
// offscreen or other platform.
TEST(PropertyWidgetScreens, trusteeListView) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    QWidget window;
    window.setWindowTitle("Trustees");
    auto* layout = new QVBoxLayout(&window);
    auto* view = new vkTrusteeListView(&window, "vkTrusteeListView_Trustees");
    view->setShowVolumePath(true);
    // Sorting off keeps the rows in the order given below, deepest path last.
    view->setSortingEnabled(false);
    view->setTrusteeEntries({trustee("admin.Acme", 0x100, 0x0, "DATA:"),
                             trustee("alice.Sales.Acme", 0xFB, 0xFB, "DATA:apps\\"),
                             trustee("bob.Sales.Acme", 0x41, 0xFB, "DATA:apps\\mail\\"),
                             trustee("Team.Sales.Acme", 0x43, 0x0, "DATA:apps\\mail\\inbox\\")});
    layout->addWidget(view);
    auto* filters = new QHBoxLayout;
    for (const char* right : {"Read", "Write", "Access Control"}) {
        auto* box = new vkSemaphoreCheckBox(&window);
        box->checkBox()->setText(right);
        // Only the name starting with 'W' (Write) is left unchecked, so Read and Access Control
        // show checked.
        box->setChecked(right[0] != 'W');
        filters->addWidget(box);
    }
    layout->addLayout(filters);
    window.resize(420, 200);
    tvctest::captureWindow(window, TVC_SCREENSHOT_DIR, "vkTrusteeListView", 6);
}

TEST(PropertyWidgetScreens, pieCharts) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    QWidget window;
    window.setWindowTitle("Charts");
    auto* layout = new QHBoxLayout(&window);
    // Left with the slices it starts with, for comparison with the two filled charts.
    auto* unfilled = new vkChart(&window, "unfilled");
    auto* usage = new vkChart(&window, "usage");
    // Slices are cleared before adding so only these three show; 33 + 33 + 34 make a full 100.
    usage->clearSlices();
    usage->addSlice(33, Qt::red);
    usage->addSlice(33, Qt::magenta);
    usage->addSlice(34, Qt::yellow);
    auto* user = new vkChart(&window, "user");
    user->setRimColor(QColor(0, 127, 0));
    // A single slice of 60 against a green rim, leaving the rest of the circle unfilled.
    user->clearSlices();
    user->addSlice(60, Qt::red);
    for (vkChart* chart : {unfilled, usage, user}) {
        // Fixed size, so the horizontal layout cannot stretch or shrink the charts.
        chart->setFixedSize(120, 60);
        layout->addWidget(chart);
    }
    tvctest::captureWindow(window, TVC_SCREENSHOT_DIR, "vkChart", 6);
}
