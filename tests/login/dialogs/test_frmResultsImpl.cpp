// The results window against the simulated network, the client's real wrapper
// scripts and run-scripts tool, and real System V semaphores.
#include "frmResultsImpl.h"
#include "qStringPrinter.h"

#include "ClientInstallation.h"
#include "SimpleConsole.h"
#include "krnLoginEngine.h"
#include "loginTestSupport.h"
#include "returnKey.h"
#include "semaphoreKeys.h"
#include "tvcScriptProcessor.h"
#include "tvcStringUtils.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

using tvctest::readFile;
using tvctest::ScopedEnv;

namespace {

// Tests frmResultsImpl, the window that shows a login script run, in two ways: through whole runs
// started from a logged-in object, and through its System V semaphore set driven directly.
// aliceWithScript stores a login script for alice in the directory store, logs her in with
// krnLoginEngine and switches on running scripts with the GUI. The run tests then call Initialize
// and show, and wait on getPauseMode and getFinishMode while the script runs. The semaphore tests
// call CreateSemID, raise single semaphores with post, call onPauseCheck or click buttons, and
// read the counts back with valueOf. ownEnvironment returns std::nullopt for an unset variable, so
// that case differs from an empty value.
std::optional<std::string> ownEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Returns the current count of one semaphore of the set, or -1 when semctl fails.
int valueOf(int setId, int number) {
    return semctl(setId, number, GETVAL);
}

// Adds 1 to one semaphore, with no flags. A failing ASSERT here returns only from this helper, so
// the calling test goes on to its next line.
void post(int setId, int number) {
    sembuf operation{static_cast<unsigned short>(number), 1, 0};
    ASSERT_EQ(semop(setId, &operation, 1), 0);
}

// Asked by its id, not its key: once removed, another process may make a set under the same key.
bool setRemoved(int setId) {
    // IPC_STAT fails with EINVAL or EIDRM on an id that no longer exists. Any other failure, such
    // as EACCES, counts as a set that is still there.
    semid_ds info{};
    return semctl(setId, 0, IPC_STAT, &info) < 0 && (errno == EINVAL || errno == EIDRM);
}

// Gives nullptr when no child button has this name, and the tests use the result without a check.
QPushButton* button(frmResultsImpl& window, const char* name) {
    return window.findChild<QPushButton*>(name);
}

SimpleConsole* consoleOf(frmResultsImpl& window) {
    return window.findChild<SimpleConsole*>("simpleConsole");
}

// How often the text whose reverse is `reversed` is in this process's writable
// memory, as UTF-8 and as UTF-16. The needle itself is never in memory forwards,
// so only copies the code under test made are counted.
struct Copies {
    int utf8 = 0;
    int utf16 = 0;
};

// Scans every readable and writable mapping of this process through /proc/self/mem. For each
// candidate start it checks the secret forwards by comparing against the reversed text from its
// end. For example, with secret "abc" the argument is "cba". A UTF-8 match needs bytes a,b,c, and
// a UTF-16 match needs a,0,b,0,c,0.
Copies copiesInMemory(const std::string& reversed) {
    Copies copies;
    const std::size_t n = reversed.size();
    // at[k*stride] is compared with reversed[n-1-k], which is secret[k]. With stride 2 every odd
    // byte must also be zero, so only little-endian UTF-16 of single-byte characters is found.
    auto matches = [&](const char* at, const char* end, std::size_t stride) {
        // Needs n*stride bytes from the candidate start, so no match reads past the bytes pread
        // returned.
        if (static_cast<std::size_t>(end - at) < n * stride)
            return false;
        for (std::size_t k = 0; k < n; ++k) {
            if (at[k * stride] != reversed[n - 1 - k])
                return false;
            if (stride == 2 && at[k * stride + 1] != '\0')
                return false;
        }
        return true;
    };
    // A failed open is reported but the scan goes on. Every pread on -1 then fails, each region is
    // skipped, and both counts come out zero.
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(mem, 0);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    std::vector<char> chunk;
    while (std::getline(maps, line)) {
        unsigned long start = 0, end = 0;
        char perms[5] = {};
        // Reads the start and end addresses in hex and up to four permission characters. Only
        // mappings whose permissions begin with "rw" are scanned.
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) != 3 || perms[0] != 'r' || perms[1] != 'w')
            continue;
        if (line.find("[vvar]") != std::string::npos)
            continue;
        // One buffer is reused and resized to each region's length. Its own earlier contents are
        // never scanned, because the search covers only the got bytes read into it just now.
        chunk.resize(end - start);
        // The file offset is the region's virtual address. A short read scans only what came back.
        const ssize_t got = ::pread(mem, chunk.data(), chunk.size(), static_cast<off_t>(start));
        if (got <= 0)
            continue;
        const char* first = chunk.data();
        const char* last = first + got;
        // memchr finds each occurrence of the secret's first character, reversed.back(). Each hit
        // is tested both as UTF-8 and as UTF-16. Moving on by one byte keeps overlapping
        // candidates in the scan.
        for (const char* at = first; (at = static_cast<const char*>(std::memchr(at, reversed.back(), last - at)));
             ++at) {
            copies.utf8 += matches(at, last, 1);
            copies.utf16 += matches(at, last, 2);
        }
    }
    ::close(mem);
    return copies;
}

class ResultsWindow : public ::testing::Test {
protected:
    // The client tools are installed under the simulated network's root before any test builds a
    // window.
    ResultsWindow() { tvctest::installClientTools(station.net().root()); }

    // Alice logged in to ACME, with this login script in the directory.
    absLoginObject aliceWithScript(const std::string& script) {
        // ?1 is bound to script. Only the Login Script attribute of the object named
        // alice.Sales.Acme changes.
        station.net().store().exec("UPDATE attributes SET value = ?1 WHERE name = 'Login Script' AND object_id = "
                                   "(SELECT id FROM objects WHERE full_name = 'alice.Sales.Acme')",
                                   {script});
        absLoginObject object;
        object.setUserName("alice");
        object.setContext("Sales.Acme");
        object.setPassword("alice-pw");
        object.setTree("ACME");
        // The run flags go on the login script that the login operation filled in, so they are set
        // after it.
        krnLoginEngine().doLoginOperation(&object);
        object.getLoginScript().setRunScripts(true);
        object.setUseGUI(true);
        return object;
    }

    // Waits up to 10 seconds, processing events, for the condition to hold.
    bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    tvctest::LoginWorkstation station;
    // One ScopedEnv per variable the window writes into this process's environment, so each test
    // starts and ends with them under the fixture's control.
    ScopedEnv passwordEnv{"BRPassword", nullptr};
    ScopedEnv lineEnv{"TVC_SCRIPT_APPLICATION", nullptr};
    ScopedEnv modeEnv{"BRSCRIPT_RUN_MODE", nullptr};
    ScopedEnv keyEnv{"BRSCRIPT_PAUSE_KEY", nullptr};
};

TEST_F(ResultsWindow, visibleRunPausesForContinueAndStaysUntilClose) {
    absLoginObject object = aliceWithScript("WRITE \"Hello %LOGIN_NAME\"\nMAP ROOT H:=FS1/DATA:home/alice\n"
                                            "PAUSE\nWRITE \"after the pause\"\n");
    frmResultsImpl window;
    window.Initialize(object);
    window.show();
    SimpleConsole& console = *consoleOf(window);
    const int key = window.getSemaphoreKey();
    const int setId = window.getSemaphoreSetId();

    // The key lies from the process id up to 1000 above it. For example, pid 4200 allows keys 4200
    // to 5200.
    EXPECT_GE(key, getpid());
    EXPECT_LE(key, getpid() + 1000);
    EXPECT_EQ(ownEnvironment("BRSCRIPT_PAUSE_KEY"), std::to_string(key));
    EXPECT_EQ(ownEnvironment("BRSCRIPT_RUN_MODE"), "GUI");
    EXPECT_EQ(ownEnvironment("TVC_SCRIPT_APPLICATION"), tvcScriptProcessor().getExecutableString(&object));
    // The password is not handed on through the environment.
    EXPECT_EQ(ownEnvironment("BRPassword"), std::nullopt);
    auto* timer = window.findChild<QTimer*>("timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 400);

    // The script stops at PAUSE and the window asks for Continue.
    ASSERT_TRUE(waitUntil([&] { return window.getPauseMode(); })) << console.toPlainText().toStdString();
    const QString paused = console.toPlainText();
    EXPECT_TRUE(paused.contains("Hello alice")) << paused.toStdString();
    EXPECT_TRUE(paused.contains("Drive H: = FS1/DATA:home/alice")) << paused.toStdString();
    EXPECT_FALSE(paused.contains("after the pause"));
    EXPECT_TRUE(button(window, "pushButton_Continue")->isVisible());
    EXPECT_FALSE(button(window, "pushButton_close")->isVisible());

    // Nobody can close the window while the scripts run.
    window.close();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());

    QTest::mouseClick(button(window, "pushButton_Continue"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window.getFinishMode(); })) << console.toPlainText().toStdString();
    EXPECT_TRUE(console.toPlainText().contains("after the pause"));
    EXPECT_FALSE(window.getPauseMode());
    EXPECT_TRUE(button(window, "pushButton_close")->isVisible());
    // The waiting wrapper keeps the run until the user closes the results.
    QTest::qWait(500);
    EXPECT_TRUE(window.isVisible());

    QTest::mouseClick(button(window, "pushButton_close"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_FALSE(timer->isActive());
    // Closing removes the set and resets the stored id to -1.
    EXPECT_TRUE(setRemoved(setId)) << "the run's semaphore set goes with it";
    EXPECT_EQ(window.getSemaphoreSetId(), -1);

    // No text of the password is in this process's environment block.
    EXPECT_EQ(readFile("/proc/self/environ").find("alice-pw"), std::string::npos);
    // The MAP ROOT line left exactly one mapping on the DATA volume, to home/alice.
    const auto rows = station.net().store().query(
        "SELECT m.remote_path FROM mappings m JOIN volumes v ON v.id = m.volume_id WHERE v.name = 'DATA'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(0), "home/alice");
}

// The password goes to the run's child and nowhere else: once the run is over,
// no copy of it is left in the memory of the program that showed the results.
TEST_F(ResultsWindow, aVisibleRunLeavesNoCopyOfThePasswordInMemory) {
    absLoginObject object = aliceWithScript("WRITE \"done\"\n");
    std::string secret;
    // Reserving 40 bytes keeps the 32 appends from reallocating, so no freed buffer keeps a
    // partial copy of the secret.
    secret.reserve(40);
    // 32 random lowercase letters make a match elsewhere in memory unlikely.
    std::mt19937 random(std::random_device{}());
    for (int i = 0; i < 32; ++i)
        secret += static_cast<char>('a' + random() % 26);
    const std::string reversed(secret.rbegin(), secret.rend());
    object.setPassword(secret);
    // After the local copy is wiped, the copy the scan must see is the one inside the login
    // object.
    ZeroString(secret);
    ASSERT_GE(copiesInMemory(reversed).utf8, 1) << "the scan must see the login object's own copy";
    {
        frmResultsImpl window;
        window.Initialize(object);
        // Clearing the object's password after Initialize means any copy found later was made by
        // the window or its run.
        object.setPassword(std::string());
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.getFinishMode(); }))
            << consoleOf(window)->toPlainText().toStdString();
        EXPECT_TRUE(consoleOf(window)->toPlainText().contains("done"));
        QTest::mouseClick(button(window, "pushButton_close"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    }
    // Objects queued with deleteLater are destroyed now, before the second scan.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const Copies copies = copiesInMemory(reversed);
    EXPECT_EQ(copies.utf8, 0);
    EXPECT_EQ(copies.utf16, 0);
}

// From the console Tab leads to the buttons: Return on the focused Continue lets the
// paused script go on, Return on the focused Close after the end closes the window.
TEST_F(ResultsWindow, returnOnTheFocusedButtonDoesItsOwnAction) {
    absLoginObject object = aliceWithScript("WRITE \"before\"\nPAUSE\nWRITE \"after the pause\"\n");
    frmResultsImpl window;
    window.Initialize(object);
    window.show();
    ASSERT_TRUE(tvctest::activate(window));
    SimpleConsole& console = *consoleOf(window);
    ASSERT_TRUE(waitUntil([&] { return window.getPauseMode(); })) << console.toPlainText().toStdString();

    // returnOn presses Return on the button and returns the names of the buttons that reacted, so
    // only Continue acted.
    EXPECT_EQ(tvctest::returnOn(button(window, "pushButton_Continue")), QStringList{"pushButton_Continue"});
    ASSERT_TRUE(waitUntil([&] { return window.getFinishMode(); })) << console.toPlainText().toStdString();
    EXPECT_TRUE(console.toPlainText().contains("after the pause"));
    EXPECT_TRUE(window.isVisible());

    EXPECT_EQ(tvctest::returnOn(button(window, "pushButton_close")), QStringList{"pushButton_close"});
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
}

TEST_F(ResultsWindow, closingAutomaticallyEndsTheWindowWithTheScripts) {
    absLoginObject object = aliceWithScript("WRITE \"bye\"\n");
    // With close-automatically set, the finish handshake hides the window without a click on
    // Close.
    object.getLoginScript().setCloseAutomatically(true);
    frmResultsImpl window;
    window.Initialize(object);
    window.show();
    const int setId = window.getSemaphoreSetId();
    ASSERT_GE(setId, 0);

    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_TRUE(consoleOf(window)->toPlainText().contains("bye"));
    EXPECT_TRUE(window.getFinishMode());
    EXPECT_TRUE(setRemoved(setId));
}

// Every key the window tries is held by a set of the test's own, which nobody else can free.
TEST_F(ResultsWindow, withoutAFreeKeyTheRunGoesOnHidden) {
    // 1001 keys are held: taken.first() up to taken.first()+1000, which is the whole range the
    // window tries.
    tvctest::ReservedSemaphoreKeys taken(1001);
    ScopedEnv earlierKey("BRSCRIPT_PAUSE_KEY", "4711");
    absLoginObject object = aliceWithScript("WRITE \"unwatched\"\nPAUSE\nWRITE \"no wait\"\n");
    frmResultsImpl window;
    window.setFirstSemaphoreKey(taken.first());
    window.Initialize(object);
    window.show();

    EXPECT_EQ(window.getSemaphoreSetId(), -1);
    EXPECT_EQ(ownEnvironment("BRSCRIPT_RUN_MODE"), "HIDDEN");
    // The earlier value is kept because no key was found to write.
    EXPECT_EQ(ownEnvironment("BRSCRIPT_PAUSE_KEY"), "4711");
    EXPECT_FALSE(window.findChild<QTimer*>("timer")->isActive());
    EXPECT_FALSE(window.getFinishMode());
    // No handshakes: PAUSE does not wait, and the end of the command closes the window.
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_TRUE(consoleOf(window)->toPlainText().contains("no wait"));
}

TEST(ResultsWindowForm, textsSizeAndStartingState) {
    frmResultsImpl window;
    EXPECT_EQ(window.windowTitle(), "Results");
    EXPECT_EQ(button(window, "pushButton_close")->text(), "&Close");
    EXPECT_EQ(button(window, "pushButton_Continue")->text(), "&Continue");
    EXPECT_GE(window.minimumWidth(), 580);
    EXPECT_GE(window.minimumHeight(), 448);
    EXPECT_FALSE(window.getPauseMode());
    EXPECT_TRUE(button(window, "pushButton_Continue")->isHidden());
    EXPECT_FALSE(button(window, "pushButton_close")->isHidden());
    EXPECT_FALSE(window.findChild<QTimer*>("timer")->isActive());
}

TEST(ResultsWindowSemaphores, creationWalksUpFromItsFirstKeyPastTakenKeys) {
    // Two keys held, first and first+1, so the key the window gets is at least first+2.
    tvctest::ReservedSemaphoreKeys taken(2);
    int setId = -1;
    {
        frmResultsImpl window;
        window.setFirstSemaphoreKey(taken.first());
        ASSERT_TRUE(window.CreateSemID());
        const int key = window.getSemaphoreKey();
        setId = window.getSemaphoreSetId();
        EXPECT_GT(key, taken.first() + 1);
        EXPECT_LE(key, taken.first() + 1000);
        EXPECT_EQ(semget(static_cast<key_t>(key), 0, 0), window.getSemaphoreSetId());
        semid_ds info{};
        ASSERT_EQ(semctl(window.getSemaphoreSetId(), 0, IPC_STAT, &info), 0);
        // The set has six semaphores, one for each handshake the window and runner share.
        EXPECT_EQ(info.sem_nsems, 6u);
        EXPECT_EQ(info.sem_perm.mode & 0777, 0600u) << "only the user's own processes take part";
    }
    EXPECT_TRUE(setRemoved(setId)) << "a window that goes takes its set along";
}

TEST(ResultsWindowSemaphores, eachPollChangesAtMostOneThingAndPauseComesFirst) {
    frmResultsImpl window;
    ASSERT_TRUE(window.CreateSemID());
    const int id = window.getSemaphoreSetId();
    // Finish mode is cleared first so the polls below start from a running state.
    window.setFinishMode(false);

    // With both Pause and Finished raised, one poll takes only Pause and leaves Finished for
    // later.
    post(id, frmResultsImpl::Pause);
    post(id, frmResultsImpl::Finished);
    window.onPauseCheck();
    EXPECT_TRUE(window.getPauseMode());
    EXPECT_FALSE(window.getFinishMode());

    post(id, frmResultsImpl::Pause); // a second pause while paused waits its turn
    window.onPauseCheck();
    EXPECT_TRUE(window.getPauseMode());
    // While paused, a new Pause is not taken and keeps its count of 1.
    EXPECT_EQ(valueOf(id, frmResultsImpl::Pause), 1);

    post(id, frmResultsImpl::PauseOver);
    window.onPauseCheck();
    EXPECT_FALSE(window.getPauseMode());
    // PauseOver ends the pause, and Finished still waits with its count of 1.
    EXPECT_EQ(valueOf(id, frmResultsImpl::Finished), 1);

    // The second Pause is taken before Finished. Then PauseOver ends it, and only the next poll
    // takes Finished, which drops to 0.
    window.onPauseCheck(); // the second pause before the finish
    EXPECT_TRUE(window.getPauseMode());
    post(id, frmResultsImpl::PauseOver);
    window.onPauseCheck();
    EXPECT_FALSE(window.getFinishMode());
    window.onPauseCheck();
    EXPECT_TRUE(window.getFinishMode());
    EXPECT_EQ(valueOf(id, frmResultsImpl::Finished), 0);
}

TEST(ResultsWindowSemaphores, buttonsPostWhatTheUserDid) {
    frmResultsImpl window;
    ASSERT_TRUE(window.CreateSemID());
    const int id = window.getSemaphoreSetId();
    window.setFinishMode(false);

    // Close is disabled before the finish, and a direct call also posts nothing while finish mode
    // is off.
    button(window, "pushButton_close")->click(); // disabled: nothing
    window.pushButton_close_clicked();           // and called directly before the finish: nothing
    EXPECT_EQ(valueOf(id, frmResultsImpl::Closed), 0);

    window.setPauseMode(true);
    button(window, "pushButton_Continue")->click();
    button(window, "pushButton_Continue")->click();
    // Each click raises Continue by one. The pause flag stays until a poll sees PauseOver.
    EXPECT_EQ(valueOf(id, frmResultsImpl::Continue), 2);
    EXPECT_TRUE(window.getPauseMode()) << "the runner, not the button, ends the pause";

    window.setPauseMode(false);
    window.setFinishMode(true);
    button(window, "pushButton_close")->click();
    EXPECT_EQ(valueOf(id, frmResultsImpl::Closed), 1);
}

TEST(ResultsWindowSemaphores, hiddenInputIsTakenAtTheNextKeyAndEchoesStars) {
    frmResultsImpl window;
    ASSERT_TRUE(window.CreateSemID());
    const int id = window.getSemaphoreSetId();
    SimpleConsole& console = *consoleOf(window);
    // The shell command waits on read, so the typed input goes to its standard input.
    console.runCommand("read answer; printf 'got:[%s]\\n' \"$answer\"");
    window.show();

    // Two HiddenInput posts, but only one is taken while hidden input is already on.
    post(id, frmResultsImpl::HiddenInput);
    post(id, frmResultsImpl::HiddenInput);
    QTest::keyClicks(&console, "pw");
    EXPECT_TRUE(console.isHiddenInput());
    EXPECT_TRUE(console.toPlainText().endsWith("**")) << console.toPlainText().toStdString();
    EXPECT_EQ(valueOf(id, frmResultsImpl::HiddenInput), 1) << "taken once while hidden input is on";

    QTest::keyClick(&console, Qt::Key_Return);
    EXPECT_FALSE(console.isHiddenInput());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
    EXPECT_TRUE(console.toPlainText().contains("got:[pw]"));
    // The typed text reached the command but was echoed only as stars.
    EXPECT_FALSE(console.toPlainText().contains("pw\n"));
}

TEST(ResultsWindowShell, wrapperPathsAreOneShellWord) {
    // A path of ordinary characters is returned unchanged. Otherwise the path is wrapped in single
    // quotes, and an inner quote becomes '\'' so $(x) and spaces stay literal.
    EXPECT_EQ(frmResultsImpl::shellWord("/opt/tarvex/tvc/bin/lscript/run_script_no_wait.sh"),
              "/opt/tarvex/tvc/bin/lscript/run_script_no_wait.sh");
    EXPECT_EQ(frmResultsImpl::shellWord("/tmp/a b/it's/x.sh"), "'/tmp/a b/it'\\''s/x.sh'");
    EXPECT_EQ(frmResultsImpl::shellWord("/tmp/$(x)"), "'/tmp/$(x)'");
}

} // namespace
