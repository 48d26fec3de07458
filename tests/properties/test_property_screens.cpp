// Pictures of every page of the property dialog and of its secondary dialogs
// on a real X server, left in the build tree to be looked at; and
// gbrteproperty run as a program there, logged in or through the login program.
#include "BCP.h"
#include "frmBREPropertyImpl.h"
#include "frmEffectiveRightsImpl.h"
#include "frmPropertiesEmptyImpl.h"
#include "frmRightsFiltersImpl.h"
#include "frmSpaceRestrictionsImpl.h"
#include "krnTEPropertyEngine.h"
#include "propertyTestSupport.h"
#include "tvcScreenshot.h"
#include "vkBDAPTreeView.h"
#include "vkTreeViewRootItem.h"

#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace {

using tvctest::child;

// Selects the tab whose visible title matches. With no match the current page stays; with several
// matches the last one wins.
void showPage(frmBREPropertyImpl* dialog, const QString& title) {
    auto* tabs = child<QTabWidget>(dialog, "TabWidget_Main");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title)
            tabs->setCurrentIndex(i);
}

// One dialog object is pictured throughout. Later return values of station.open are not read, so
// the pictures after those calls rely on open refilling this first dialog.
TEST(PropertyScreens, everyPageAndDialog) {
    tvctest::PropertyWorkstation station;
    station.loginAdmin();

    frmBREPropertyImpl* dialog = station.open("DATA:public/readme.txt");
    // The picture is written under SCREENSHOT_DIR with the given name.
    tvctest::captureWindow(*dialog, SCREENSHOT_DIR, "property-file", 20);
    showPage(dialog, "Tarvex Rights");
    // Open the tree a little, so the picture shows the class icons.
    auto* tree = child<vkBDAPTreeView>(dialog, "BDAPTreeView");
    // Opening the root, and then its first child when there is one, lays out rows for the picture;
    // an empty tree skips the second step.
    tree->setOpen(tree->getRootItem(), true);
    if (tree->getRootItem()->childCount() > 0)
        tree->setOpen(tree->getRootItem()->child(0), true);
    tvctest::captureWindow(*dialog, SCREENSHOT_DIR, "property-rights", 20);

    station.open("DATA:public");
    tvctest::captureWindow(*dialog, SCREENSHOT_DIR, "property-folder", 20);

    // A space restriction is stored before the volume root is opened, so the volume pages have a
    // restriction to show.
    station.krn().modifySpaceRestriction(absSpaceRestriction::limitedTo(2048));
    station.open("DATA:");
    tvctest::captureWindow(*dialog, SCREENSHOT_DIR, "property-volume-statistics", 20);
    showPage(dialog, "Volume Information");
    tvctest::captureWindow(*dialog, SCREENSHOT_DIR, "property-volume-information", 20);

    station.open("DATA:public");
    // The rights filters form takes its entry from the engine, here the folder opened just before.
    // It is hidden after its picture, as the space restrictions form is after its own.
    station.engine().showRightsFiltersForm();
    frmRightsFiltersImpl* filters = station.engine().getRightsFiltersForm();
    tvctest::captureWindow(*filters, SCREENSHOT_DIR, "rights-filters", 20);
    filters->hide();

    station.engine().showSpaceRestrictionsForm();
    tvctest::captureWindow(*station.engine().getSpaceRestrictionsForm(), SCREENSHOT_DIR, "space-restriction", 8);
    station.engine().getSpaceRestrictionsForm()->hide();

    // Built on its own with no parent and a hand-made trustee entry, so the picture shows that
    // entry's rights rather than anything read from the server.
    frmEffectiveRightsImpl rights(nullptr);
    absTrusteeEntry entry;
    entry.setUserName("alice");
    entry.setVolumePath("DATA:home\\alice");
    entry.setRightsMask(absRights::Read | absRights::Write | absRights::FileScan);
    rights.setTrusteeEntry(entry);
    tvctest::captureWindow(rights, SCREENSHOT_DIR, "effective-rights", 8);

    // With all four page options off and two entries joined by "*", the dialog shows its
    // placeholder instead of pages; the assertion checks this before the picture is taken.
    station.setPageOptions(false, false, false, false);
    station.open("DATA:public*DATA:sales");
    ASSERT_TRUE(dialog->placeholder()->isVisible());
    tvctest::captureWindow(*dialog->placeholder(), SCREENSHOT_DIR, "placeholder", 8);
}

// --- The program on the X server ---

std::string run(const QString& program, const QStringList& args) {
    // Runs a helper program, waits up to 15 seconds and returns its standard output with
    // surrounding whitespace, such as the final newline, trimmed. A program still running after
    // that yields what it has written so far.
    QProcess process;
    process.start(program, args);
    process.waitForFinished(15000);
    return process.readAllStandardOutput().trimmed().toStdString();
}

// Waits for a visible window of the process with that name, pictures it, then presses the key in it.
bool answerWindow(qint64 pid, const QString& name, const QString& shot, const QString& key) {
    // With --sync, xdotool waits for a visible window of that process whose title matches the
    // regular expression, then prints its id. An empty answer means no window id came back within
    // the 15 seconds that run allows.
    const std::string window =
        run("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(pid), "--name", name});
    if (window.empty())
        return false;
    // A half-second pause through the sleep program comes before the picture, so the window is
    // taken some time after it first appeared.
    run("sleep", {"0.5"});
    // ImageMagick's import writes the window to SCREENSHOT_DIR/<shot>.png; %1 is replaced by the
    // shot name.
    run("import", {"-window", QString::fromStdString(window), QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(shot)});
    // The window is activated, and xdotool waits for that, before the key is sent, so the key
    // reaches it.
    run("xdotool", {"windowactivate", "--sync", QString::fromStdString(window)});
    run("xdotool", {"key", "--window", QString::fromStdString(window), key});
    // The window may be gone before the key's release reached it; a key left down would repeat into the next test.
    run("xdotool", {"keyup", key});
    return true;
}

// The program runs as its own process against server FS1 with the administrator logged in. Escape
// must close the dialog and end the program with exit code 0 within 15 seconds.
TEST(GbrtepropertyOnX11, loggedInItShowsTheDialogAndEscapeEndsItWithZero) {
    tvctest::PropertyWorkstation station;
    station.loginAdmin();
    QProcess program;
    program.start(QStringLiteral(GBRTEPROPERTY), {"-s", "FS1", "-d", "DATA:public/readme.txt"});
    ASSERT_TRUE(program.waitForStarted(5000));
    EXPECT_TRUE(answerWindow(program.processId(), "^readme.txt Properties$", "gbrteproperty-file", "Escape"));
    ASSERT_TRUE(program.waitForFinished(15000)) << "Escape did not end the program";
    EXPECT_EQ(program.exitCode(), 0);
}

// "DATA" has no colon, so it names no volume. The program must show its "Exception" window and
// still end with 0 after Escape.
TEST(GbrtepropertyOnX11, aPathWithoutVolumeIsShownInTheErrorDialogAndEndsWithZero) {
    tvctest::PropertyWorkstation station;
    station.loginAdmin();
    QProcess program;
    program.start(QStringLiteral(GBRTEPROPERTY), {"-s", "FS1", "-d", "DATA"});
    ASSERT_TRUE(program.waitForStarted(5000));
    EXPECT_TRUE(answerWindow(program.processId(), "^Exception$", "gbrteproperty-invalid-path", "Escape"));
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
}

// The user logged in here holds no right in the other home directory. The warning must be the only
// window, and the process must end once it is dismissed.
TEST(GbrtepropertyOnX11, anEntryTheUserMayNotSeeGetsTheMissingRightsWarningAndNoDialog) {
    // On the sample network Alice holds no right in Bob's home and is no trustee below it.
    tvctest::BrowseWorkstation station;
    station.login("alice", "Sales.Acme", "alice123", "ACME", "");
    QProcess program;
    program.start(QStringLiteral(GBRTEPROPERTY), {"-s", "ACME-FS1", "-d", "USERS:home/bob"});
    ASSERT_TRUE(program.waitForStarted(5000));
    EXPECT_TRUE(answerWindow(program.processId(), "^Tarvex  Message$", "gbrteproperty-missing-rights", "Escape"));
    // Nothing else follows: no error dialog, no half-empty property window.
    ASSERT_TRUE(program.waitForFinished(15000)) << "the program went on after the warning";
    EXPECT_EQ(program.exitCode(), 0);
}

// Nobody is logged in, so the program has to go through a login program. The binary is placed in a
// temporary directory beside a link named gbrlogin to the fake login program. TVC_FAKE_LOGIN is
// set to accept, and TVC_FAKE_LOGIN_LOG names a file in that directory. The file's existence at
// the end shows the login program ran.
TEST(GbrtepropertyOnX11, aLoginThroughTheLoginProgramOpensTheDialog) {
    tvctest::PropertyWorkstation station; // nobody logged in
    tvctest::TempDir bin;
    const std::string installed = bin.file("gbrteproperty");
    // A hard link avoids copying the binary; when linking fails, for instance across file systems,
    // the binary is copied instead.
    if (::link(GBRTEPROPERTY, installed.c_str()) != 0)
        std::filesystem::copy_file(GBRTEPROPERTY, installed);
    ASSERT_EQ(::symlink(TVC_FAKE_GBRLOGIN, bin.file("gbrlogin").c_str()), 0);
    tvctest::ScopedEnv mode("TVC_FAKE_LOGIN", "accept");
    tvctest::ScopedEnv log("TVC_FAKE_LOGIN_LOG", bin.file("gbrlogin.args").c_str());

    QProcess program;
    program.start(QString::fromStdString(installed), {"-s", "FS1", "-d", "DATA:home/alice"});
    ASSERT_TRUE(program.waitForStarted(5000));
    // On failure the message adds every visible window of the process, its standard error, whether
    // it still runs and whether FS1 counts as authenticated. That tells a missing login apart from
    // a missing dialog.
    EXPECT_TRUE(answerWindow(program.processId(), "^alice Properties$", "gbrteproperty-after-login", "Escape"))
        << run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program.processId()), "--name", "."})
        << " " << program.readAllStandardError().toStdString() << " running " << (program.state() == QProcess::Running)
        << " authenticated " << BCP::isServerAuthenticated("FS1");
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
    // Only the log file shows that the fake login program was started.
    EXPECT_TRUE(tvctest::pathExists(bin.file("gbrlogin.args"))) << "the login program was not started";
}

} // namespace
