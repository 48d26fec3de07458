// The purge, salvage, rename and progress dialogs on a real X server, kept as
// pictures for a person to look at.
#include "frmNewFileNameImpl.h"
#include "frmPurge.h"
#include "frmPurgeFileImpl.h"
#include "frmSalvage.h"
#include "purgeSalvageTestSupport.h"
#include "tvcScreenshot.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

// Skips itself unless Qt runs on the xcb platform, since the pictures need a real X server. Each
// dialog lives in its own scope, so it is destroyed before the next one is built on the same
// bench.
TEST(PurgeSalvageScreenshot, dialogsWithDeletedFiles) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    pstest::Workbench bench;
    {
        frmPurge purge(bench.thread.get());
        purge.show();
        // The zero-size box is unchecked before the capture, so the picture shows the list with
        // that option off.
        purge.findChild<QCheckBox*>("checkBox_ShowEmptyFile")->setChecked(false);
        tvctest::captureWindow(purge, TVC_SCREENSHOT_DIR, "frmPurge", 20);
    }
    {
        frmSalvage salvage(bench.thread.get());
        salvage.show();
        tvctest::captureWindow(salvage, TVC_SCREENSHOT_DIR, "frmSalvage", 20);

        // The rename and progress forms belong to the salvage dialog and are filled in by hand, so
        // their pictures show a clash and a run without starting the worker.
        frmNewFileNameImpl* rename = salvage.getNewFileNameForm();
        rename->setFileName("clash.txt");
        rename->findChild<QLineEdit*>("lineEdit_FileName")->setText("clash-restored.txt");
        tvctest::captureWindow(*rename, TVC_SCREENSHOT_DIR, "frmNewFileName", 10);

        frmPurgeFileImpl* progress = salvage.getProgressForm();
        progress->setWindowTitle("Salvaging all");
        progress->setProgressText("Salvaging DATA:docs\\clash.txt");
        tvctest::captureWindow(*progress, TVC_SCREENSHOT_DIR, "frmPurgeFile", 10);
    }
}

} // namespace
