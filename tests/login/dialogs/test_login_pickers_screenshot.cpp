// Shows each picker of the login dialog on a real X server against the default
// simulated network and keeps a picture of it for a person to look at.
#include "frmContextImpl.h"
#include "frmLoginImpl.h"
#include "frmSelectContextImpl.h"
#include "frmServersImpl.h"
#include "frmTreesImpl.h"
#include "guiLoginEngine.h"
#include "krnOptionsEngine.h"
#include "loginDialogTestSupport.h"
#include "simnetFixture.h"
#include "tvcScreenshot.h"
#include "vkBDAPTreeView.h"
#include "vkTreeViewRootItem.h"

#include <QGuiApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

// Writes a picture of the window into the folder named by TVC_SCREENSHOT_DIR, under the given
// name; the #error above stops the build when that folder is not defined.
void capture(QWidget& window, const QString& name) {
    tvctest::captureWindow(window, TVC_SCREENSHOT_DIR, name);
}

// Opens every level of the directory tree below the item.
void expandAll(vkBDAPTreeView* view, QTreeWidgetItem* item) {
    // Opens the item first, then recurses depth-first into each child it has at that point; on a
    // leaf the loop does nothing.
    view->setOpen(item, true);
    for (int i = 0; i < item->childCount(); ++i)
        expandAll(view, item->child(i));
}

// Each picker is built on the same engine, shown and captured in turn; the only check is that no
// modal box came up along the way.
TEST(PickerScreenshots, everyPicker) {
    // Pictures of real windows need an X server, so any other Qt platform skips the test instead
    // of failing it.
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    tvctest::SimNet net;
    tvctest::TempDir home;
    // HOME points at a fresh temporary folder for the length of the test, so nothing the engines
    // look up under the home comes from the person running it.
    tvctest::ScopedEnv homeEnv("HOME", home.path().c_str());
    tvctest::ModalWatch modal;
    krnOptionsEngine options;
    guiLoginEngine engine;
    // The engine gets its options before any dialog is built on it.
    engine.setkrnOptionsEngine(&options);

    frmTreesImpl trees(&engine);
    // Hiding and then calling showNormal shows the window afresh in its normal state, neither
    // minimized nor maximized, before its picture is taken.
    trees.hide();
    trees.showNormal();
    capture(trees, "frmTrees");

    frmServersImpl servers(&engine);
    servers.hide();
    servers.showNormal();
    capture(servers, "frmServers-list");
    // Naming the tree switches the picker from its list to the ACME tree; it is shown again and
    // fully opened so the second picture has every level visible.
    servers.setTreeName("ACME");
    servers.hide();
    servers.showNormal();
    expandAll(servers.getTreeView(), servers.getTreeView()->getRootItem());
    capture(servers, "frmServers-tree");

    frmContextImpl contexts(&engine);
    contexts.setTreeName("ACME");
    contexts.hide();
    contexts.showNormal();
    expandAll(contexts.getTreeView(), contexts.getTreeView()->getRootItem());
    capture(contexts, "frmContext");

    frmSelectContextImpl chooser(&engine);
    // Each context goes both into the record list and, as a row, into the dialog's list view, so
    // the two agree.
    std::list<absConnection> found;
    for (const char* context : {"ou=Sales.o=ACME", "ou=Dev.o=ACME", "ou=Lab.ou=Dev.o=ACME"}) {
        absConnection record;
        record.setTree("ACME");
        record.setContext(context);
        found.push_back(record);
        // A QTreeWidgetItem made with the view as its parent belongs to that view, which deletes
        // it.
        new QTreeWidgetItem(chooser.listView_Context(), QStringList{context});
    }
    chooser.setContextList(found);
    chooser.show();
    capture(chooser, "frmSelectContext");
    EXPECT_TRUE(modal.shown().empty());
}

} // namespace
