// The GUI property engine: one business engine, each dialog made once and
// reused, the -777 assertions of the engine and its holders, and showing a
// dialog again when it is asked for while open.
#include "frmBREPropertyImpl.h"
#include "frmRightsFiltersImpl.h"
#include "frmSpaceRestrictionsImpl.h"
#include "guiTEPropertyEngine.h"
#include "guiTEPropertyEngineHolder.h"
#include "krnTEPropertyEngine.h"
#include "propertiesTestNetwork.h"
#include "vkTrusteeListView.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <QPointer>
#include <functional>
#include <set>

namespace {

// Checks the GUI property engine and its holder classes through their public calls. The engine
// comes with one business engine already attached, and it refuses to take a second one. It creates
// each of its three dialogs on first request and returns that same dialog afterwards. It deletes
// those dialogs when it is destroyed, and it reloads the rights dialog when that dialog is shown
// again for another entry. The helper runs a call that must trip a code assertion, which these
// classes report as a bcpException with code -777 and the text of the failed condition. The last
// test needs a logged-in simulated network because showing the rights dialog reads trustees from
// the server.
void expectAssertion(const std::function<void()>& call, const std::string& expression) {
    try {
        call();
        // Reaching this line means the call returned normally; ADD_FAILURE records that and lets
        // the test go on.
        ADD_FAILURE() << "no assertion for " << expression;
    } catch (const bcpException& e) {
        EXPECT_EQ(e.getCode(), -777);
        // The text is the condition exactly as the assertion spelled it, so a null pointer appears
        // as __null in the expected strings.
        EXPECT_EQ(e.getDescription(), "Assertion: " + expression);
    }
}

} // namespace

TEST(guiTEPropertyEngine, ownsOneBusinessEngineAndAssertsASecond) {
    guiTEPropertyEngine engine;
    ASSERT_TRUE(engine.iskrnTEPropertyEngineAttached());
    krnTEPropertyEngine* business = engine.getkrnTEPropertyEngine();
    // Initialize on an engine that already has its business engine must assert, and the check
    // after it proves the attached engine was not replaced.
    expectAssertion([&] { engine.Initialize(); }, "!this->iskrnTEPropertyEngineAttached()");
    EXPECT_EQ(engine.getkrnTEPropertyEngine(), business);
}

TEST(guiTEPropertyEngine, holdersAssertWhenEmpty) {
    krnTEPropertyEngineHolder businessHolder;
    // An empty holder asserts on access instead of handing back a null engine.
    expectAssertion([&] { businessHolder.getkrnTEPropertyEngine(); }, "this->m_pkrnTEPropertyEngine != __null");
    guiTEPropertyEngineHolder guiHolder;
    expectAssertion([&] { guiHolder.getguiTEPropertyEngine(); }, "this->m_pguiTEPropertyEngine != __null");
}

TEST(guiTEPropertyEngine, eachDialogIsMadeOnceAndKnowsItsEngine) {
    guiTEPropertyEngine engine;
    // The first call creates each dialog; the repeated calls below must return the same pointers.
    frmBREPropertyImpl* property = engine.getPropertyForm();
    frmRightsFiltersImpl* rights = engine.getRightsFiltersForm();
    frmSpaceRestrictionsImpl* space = engine.getSpaceRestrictionsForm();
    EXPECT_EQ(engine.getPropertyForm(), property);
    EXPECT_EQ(engine.getRightsFiltersForm(), rights);
    EXPECT_EQ(engine.getSpaceRestrictionsForm(), space);
    EXPECT_EQ(property->getguiTEPropertyEngine(), &engine);
    EXPECT_EQ(rights->getguiTEPropertyEngine(), &engine);
    EXPECT_EQ(space->getguiTEPropertyEngine(), &engine);
    // Creating a dialog does not show it.
    EXPECT_FALSE(property->isVisible());
}

TEST(guiTEPropertyEngine, destroyingTheEngineDeletesWhatItMade) {
    // A QPointer turns null once its widget is deleted, so after the block it tells whether the
    // engine's destructor deleted the dialogs.
    QPointer<QWidget> property;
    QPointer<QWidget> rights;
    {
        guiTEPropertyEngine engine;
        property = engine.getPropertyForm();
        rights = engine.getRightsFiltersForm();
    }
    EXPECT_TRUE(property.isNull());
    EXPECT_TRUE(rights.isNull());
    // An engine whose dialogs were never asked for has only its business engine to delete.
    guiTEPropertyEngine unused;
}

TEST(guiTEPropertyEngine, showingTheRightsDialogAgainReloadsIt) {
    tvctest::PropertiesNetwork net;
    // Showing the rights dialog reads trustees from the server, so a login must exist first.
    net.loginAs("admin.Acme", "admin-pw");
    guiTEPropertyEngine engine;
    engine.getkrnTEPropertyEngine()->setServerName("FS1");
    engine.getkrnTEPropertyEngine()->setEntryPath("DATA:apps/mail");
    engine.showRightsFiltersForm();
    frmRightsFiltersImpl* dialog = engine.getRightsFiltersForm();
    EXPECT_TRUE(dialog->isVisible());
    // The list is looked up by object name; a renamed widget fails the test here.
    auto* trustees = dialog->findChild<vkTrusteeListView*>("vkTrusteeListView_Trustees");
    ASSERT_NE(trustees, nullptr);
    // The list is re-read on every call so the checks see the dialog's current rows after a
    // reload.
    auto locations = [&] {
        std::set<std::string> paths;
        for (const absTrusteeEntry& t : trustees->getTrusteeEntries())
            paths.insert(t.getVolumePath());
        return paths;
    };
    // Paths come back in server form: "DATA:apps/mail" is listed as "DATA:apps\\mail\\".
    EXPECT_EQ(locations().count("DATA:apps\\mail\\"), 1u);
    // Another entry while it is open: asking again shows the new entry's trustees.
    engine.getkrnTEPropertyEngine()->setEntryPath("DATA:public");
    engine.showRightsFiltersForm();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(engine.getRightsFiltersForm(), dialog);
    EXPECT_EQ(locations().count("DATA:public\\"), 1u);
    // The old entry's rows are gone, so the second show replaced the list rather than adding to
    // it.
    EXPECT_EQ(locations().count("DATA:apps\\mail\\"), 0u);
    // Hidden so the dialog does not stay visible after the test.
    dialog->hide();
}
