// The start-up box of the map dialog: what each start-up mode shows, the
// wizard button's wiring, and the record a mapping at start-up leaves.
#include "frmConfirmationVOSAImpl.h"
#include "frmMountImpl.h"
#include "guiMountEngine.h"
#include "mappingTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using tvctest::MappingWorkstation;
using tvctest::ModalScript;

const uid_t Nobody = 65534;

// Runs the work with the effective user nobody, as a user who may map at start-up.
template <class Work> void asUser(Work work) {
    // setresuid keeps the real and saved ids at root and changes only the effective one, which is
    // why the second call can return to root. An ASSERT that fails here returns from asUser only,
    // not from the calling test.
    ASSERT_EQ(::setresuid(0, Nobody, 0), 0);
    work();
    ASSERT_EQ(::setresuid(0, 0, 0), 0);
}

class StartupBox : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test switches to another user through setresuid, which only root may do.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as another user";
    }
    frmMountImpl& dialog() { return *engine.getMountForm(); }
    frmConfirmationVOSAImpl& confirmation() { return *dialog().getConfirmationVOSA(); }
    // The start-up box lives on the map dialog, while the wizard, closing button and status label
    // below live on the confirmation window it opens.
    QCheckBox* startup() { return dialog().findChild<QCheckBox*>("checkBox_Startup"); }
    QPushButton* wizard() { return confirmation().findChild<QPushButton*>("pushButton_StartWizard"); }
    QPushButton* closing() { return confirmation().findChild<QPushButton*>("PushButton_OK_Cancel"); }
    QString status() { return confirmation().findChild<QLabel*>("textLabel_Disabled_Status")->text(); }
    // The record is read from the workstation's home, so the last test depends on the mapping
    // being made for the logged-in user.
    std::string startupMaps() { return tvctest::readFile(station.home() + "/.tarvex/tvc/StartupMaps.conf"); }

    MappingWorkstation station;
    guiMountEngine engine;
};

TEST_F(StartupBox, eachModeExplainsItselfAndUnticksTheBox) {
    const QString configure =
        "The Tarvex's VOSA(Vault Of Secrets Agent) package is not configured. Please, configure it.";
    const QString missing = "The Tarvex's VOSA(Vault Of Secrets Agent) package, version 1.6 or later is required and "
                            "must be installed for \"Login to Tarvex eVantry at startup\" to complete.\nPlease "
                            "install it before continuing.";
    const QString old = "The Tarvex's VOSA(Vault Of Secrets Agent) package, must be upgrated to version 1.6 or later "
                        "for \"Login to Tarvex eVantry at startup\" to complete.\nPlease upgrade it before continuing.";
    const QString root = "Integrated Login is not available for root users due to security reasons.";
    struct Case {
        // The variable is set for one round only, because the ScopedEnv made inside the loop body
        // ends with each round.
        const char* mode; // the debugging override; null: run as root
        bool stays;       // the box stays ticked and nothing is shown
        QString closingText;
        bool wizardShown;
        QString text;
    };
    // In this order: a mode that hides the wizard button after one that showed it.
    const std::vector<Case> cases = {
        {"1", true, "", false, ""},
        {"6", false, "Cancel", true, configure},
        {"3", false, "OK", false, missing},
        {"4", false, "OK", false, old},
        {"2", false, "Cancel", true, configure},
        {"9", false, "Cancel", true, configure}, // unrecognised: the last texts stay
        {nullptr, false, "OK", false, root},
    };
    // One map dialog and one confirmation window serve every round, so each round hides the
    // confirmation first and its visibility reflects only that round's tick.
    engine.ShowMountForm();
    for (const Case& c : cases) {
        confirmation().hide();
        tvctest::ScopedEnv mode("DEBUG_LOGIN_FORM_STARTUP_MODE", c.mode);
        // The root case ticks the box as the test process itself, whose effective user is root
        // after SetUp.
        if (c.mode != nullptr)
            asUser([&] { startup()->setChecked(true); });
        else
            startup()->setChecked(true);
        const std::string what = c.mode ? c.mode : "root";
        EXPECT_EQ(startup()->isChecked(), c.stays) << what;
        EXPECT_EQ(confirmation().isVisible(), !c.stays) << what;
        if (c.stays) {
            // The box is unticked again so that the next round's setChecked(true) is a real change
            // and reaches the dialog's handler.
            startup()->setChecked(false);
            continue;
        }
        EXPECT_EQ(closing()->text(), c.closingText) << what;
        EXPECT_EQ(wizard()->isVisibleTo(&confirmation()), c.wizardShown) << what;
        EXPECT_EQ(status(), c.text) << what;
        EXPECT_FALSE(confirmation().isModal());
        EXPECT_TRUE(dialog().isVisible()) << what;
    }
    // The last round leaves the root case showing, whose button reads OK; pressing it must close
    // only the confirmation window.
    closing()->click();
    EXPECT_FALSE(confirmation().isVisible());
    EXPECT_TRUE(dialog().isVisible());
}

TEST_F(StartupBox, theWizardStartsOnceHoweverOftenTheBoxWasTicked) {
    tvctest::FakeProgram rpm("rpm");
    tvctest::FakeProgram kdesu("kdesu");
    tvctest::ScopedEnv mode("DEBUG_LOGIN_FORM_STARTUP_MODE", "6");
    engine.ShowMountForm();
    // In mode 6 each tick is undone at once, so all three ticks reach the handler; the wizard must
    // still start a single time.
    for (int i = 0; i < 3; ++i)
        asUser([&] { startup()->setChecked(true); });
    // ModalScript records every message box; an empty record after the click means the wizard path
    // raised none.
    ModalScript boxes;
    wizard()->click();
    EXPECT_FALSE(confirmation().isVisible());
    EXPECT_FALSE(dialog().isVisible()) << "the map dialog closes once the wizard is launched";
    EXPECT_TRUE(boxes.seen().empty());
    // The package query is the only call the fake rpm sees, with the package name as its own
    // argument.
    EXPECT_EQ(rpm.arguments(), (std::vector<std::string>{"-q", "qonf2-VOSA"}));
    kdesu.arguments();
    EXPECT_EQ(kdesu.runs(), 1);
}

TEST_F(StartupBox, withoutTheWizardPackageTheMapDialogStaysOpen) {
    // The fake rpm is set up so that the package query fails, which leads to the missing-package
    // message below instead of kdesu.
    tvctest::FakeProgram rpm("rpm", 0, 1);
    tvctest::FakeProgram kdesu("kdesu");
    tvctest::ScopedEnv mode("DEBUG_LOGIN_FORM_STARTUP_MODE", "2");
    engine.ShowMountForm();
    asUser([&] { startup()->setChecked(true); });
    // The single scripted answer "&OK" closes the one expected message box.
    ModalScript boxes({"&OK"});
    wizard()->click();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].caption, "Tarvex Security Message");
    EXPECT_EQ(boxes.seen()[0].text, "You don't have qonf2-VOSA package. Please,install it to configure VOSA.");
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_FALSE(kdesu.ran());
}

TEST_F(StartupBox, aMappingAtStartupIsRememberedOnlyWhenItWasMade) {
    station.loginAlice();
    // Mode 1 keeps the box ticked without a confirmation window, so Mount can run with the
    // start-up option on.
    tvctest::ScopedEnv mode("DEBUG_LOGIN_FORM_STARTUP_MODE", "1");
    auto mapAtStartup = [&](const QString& remote) {
        asUser([&] {
            // The dialog is shown and ticked while acting as nobody, because the box is only for
            // users who may map at start-up.
            engine.ShowMountForm();
            EXPECT_TRUE(startup()->isEnabled());
            startup()->setChecked(true);
        });
        dialog().findChild<QLineEdit*>("LineEdit_Remote")->setText(remote);
        dialog().findChild<QComboBox*>("ComboBox_MapName")->setEditText("G");
        ModalScript boxes({"&OK"});
        dialog().findChild<QPushButton*>("PushButton_Mount")->click();
    };
    // The volume has no "nowhere" directory, so this mapping fails; the check passes when the
    // record file is absent or holds no "Mapped" key.
    mapAtStartup("\\\\FS1\\DATA:nowhere");
    EXPECT_FALSE(tvctest::pathExists(station.home() + "/.tarvex/tvc/StartupMaps.conf") &&
                 startupMaps().find("Mapped") != std::string::npos)
        << "a failed mapping leaves no start-up record";

    mapAtStartup("\\\\FS1\\DATA:public");
    const std::string maps = startupMaps();
    // The section name joins the home directory and the map name G into the local path of the
    // mapping.
    EXPECT_NE(maps.find("[" + station.home() + "/G]"), std::string::npos) << maps;
    EXPECT_NE(maps.find("Mapped=\\\\FS1\\DATA:public"), std::string::npos) << maps;
    EXPECT_NE(maps.find("Tree=ACME"), std::string::npos) << maps;
    EXPECT_NE(maps.find("UserName=alice"), std::string::npos) << maps;
    // No "pw" anywhere, not even as part of a key, so no password field can slip into the record.
    EXPECT_EQ(maps.find("pw"), std::string::npos) << "no password in the record";
}

} // namespace
