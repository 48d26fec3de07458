/*
 * Tests the GUI options wrapper and its holder. The wrapper attaches one kernel options engine
 * when it is built and refuses a second Initialize. Appearance changes pass through that engine to
 * the user's appearance.ini. ShowDialog runs a dialog's own show again. An empty holder throws an
 * assertion exception. Each test first builds a SettingsWorkstation, so HOME, TMPDIR and
 * TVC_SYSROOT point into a fresh temporary tree before any engine reads them.
 */
#include "frmTreePropertiesImpl.h"
#include "guiOptionsEngine.h"
#include "guiOptionsEngineHolder.h"
#include "krnOptionsEngine.h"
#include "settingsWorkstation.h"

#include <QListWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

using tvctest::TraceCapture;

// Passes only if the call throws a bcpException with code -777 and exactly this description. A
// call that returns normally records a failure but lets the test go on.
void expectAssertion(const std::function<void()>& call, const std::string& description) {
    try {
        call();
        ADD_FAILURE() << "expected the assertion " << description;
    } catch (const bcpException& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), description);
    }
}

TEST(GuiOptionsEngine, ownsExactlyOneOptionsEngineForItsLifetime) {
    SettingsWorkstation ws;
    TraceCapture trace;
    auto engine = std::make_unique<guiOptionsEngine>(nullptr);
    ASSERT_TRUE(engine->iskrnOptionsEngineAttached());
    krnOptionsEngine* options = engine->getkrnOptionsEngine();
    EXPECT_EQ(options->getUserLocation(), ws.home() + "/.tarvex/tvc");
    // The constructor already attached an engine, so a second Initialize must throw rather than
    // replace it.
    expectAssertion([&] { engine->Initialize(); }, "Assertion: !this->iskrnOptionsEngineAttached()");
    EXPECT_EQ(engine->getkrnOptionsEngine(), options) << "a refused Initialize keeps the engine it has";
    EXPECT_FALSE(engine->istvcTrayEngineAttached());

    engine.reset();
    // The destructor's trace line is counted after reset; exactly one match shows the owned engine
    // was deleted once.
    EXPECT_EQ(trace.matching("krnOptionsEngine::~krnOptionsEngine").size(), 1u) << "deleted once, by Terminate";
}

TEST(GuiOptionsEngine, appearanceGoesThroughItsOptionsEngine) {
    SettingsWorkstation ws;
    // The administrator turns the tray icon off, and no user file exists yet, so the tray switch
    // reads false.
    ws.writeSystem("tray_app.conf", "Tray_App_Tray_Icon=no\n");
    guiOptionsEngine engine(nullptr);
    EXPECT_FALSE(engine.getAppearanceOptions().getUseTray());

    optAppearance off;
    engine.setAppearanceOptions(off);
    // A default optAppearance has the tray off, so saving it writes usetray=no into the appearance
    // section.
    EXPECT_EQ(ws.userSection("appearance.ini", "appearance"), (SettingsWorkstation::Entries{{"usetray", "no"}}));
    struct stat before {};
    ::stat(ws.userFile("appearance.ini").c_str(), &before);
    engine.setAppearanceOptions(engine.getAppearanceOptions());
    struct stat after {};
    ::stat(ws.userFile("appearance.ini").c_str(), &after);
    // Comparing inodes before and after tells whether the file was replaced; saving the group just
    // read back must leave it alone.
    EXPECT_EQ(before.st_ino, after.st_ino) << "an equal group writes nothing";
}

TEST(GuiOptionsEngine, showDialogShowsAfreshThroughTheDialogsOwnShow) {
    SettingsWorkstation ws;
    guiOptionsEngine engine(nullptr);
    expectAssertion([&] { engine.ShowDialog(nullptr); }, "Assertion: aDialog != __null");

    frmTreePropertiesImpl dialog;
    dialog.setTreeName("ACME");
    dialog.show();
    auto* contexts = dialog.findChild<QListWidget*>("listBox_Contexts");
    EXPECT_EQ(contexts->count(), 0);
    // Written after the first show, which therefore found no contexts and left the list empty.
    ws.writeUser("LdapTreeProperties.ini", "[ACME]\nContexts=O=Acme;\n");
    // The dialog's register does not re-read; a dialog made afresh would. Here the
    // point is that its own show ran again: the list is emptied and refilled.
    contexts->addItem("stale");
    // The list holds the stale item, so a count of zero afterwards proves show ran again and
    // cleared it.
    engine.ShowDialog(&dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(contexts->count(), 0);
}

TEST(GuiOptionsEngineHolder, anEmptyHolderAsserts) {
    SettingsWorkstation ws;
    guiOptionsEngineHolder holder;
    EXPECT_FALSE(holder.isguiOptionsEngineAttached());
    // Asking an empty holder for its engine asserts instead of returning null.
    expectAssertion([&] { holder.getguiOptionsEngine(); }, "Assertion: this->m_pguiOptionsEngine != __null");
    guiOptionsEngine engine(nullptr);
    holder.setguiOptionsEngine(&engine);
    EXPECT_EQ(holder.getguiOptionsEngine(), &engine);
}

} // namespace
