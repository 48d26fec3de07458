/*
 * Tests vkIniRegister, which reads and writes INI files under one folder. Each test makes a
 * temporary folder and points a register at it with setLocation. It then reads with getItemByPath,
 * queues changes with setItemByPath or RemoveSection, writes them with sync, and checks the bytes
 * and modes of the files on disk. Queued changes are visible to reads at once but reach disk only
 * on sync. Several tests fork child processes, coordinated through exit codes, pipes and stop
 * signals, to check that concurrent writers keep each other's keys, that a stopped lock holder
 * only delays a sync, and that a reader never sees a half-written file.
 */
#include "bcpException.h"
#include "tvcIniText.h"
#include "tvcTestSupport.h"
#include "vkIniRegister.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tvctest::readFile;
using tvctest::TempDir;
using tvctest::writeFile;

// Holds one line of each kind the tests check: a comment, a key before any header, a line without
// '=', an empty value, a padded key and value, and a hash comment. Every line ends in a newline.
const char* const kFixture = "; written by hand\n"
                             "top = 1\n"
                             "\n"
                             "[Main]\n"
                             "garbage without equals sign\n"
                             "Trees=A;B;\n"
                             "Empty=\n"
                             "  odd = spaced  \n"
                             "# hash comment\n"
                             "[Other]\n"
                             "k=v\n";

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type,
// so the result compares directly with octal modes such as 0640; if stat fails the EXPECT fails
// and the zeroed struct gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The inode tells whether sync replaced the file by a rename: an unchanged inode means the file
// was not rewritten.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// Sets the process umask for one scope and puts the previous mask back on destruction, so a test
// can check created modes under umask 0 without affecting later tests.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// A child process that runs body and reports through its exit status.
pid_t forkChild(const std::function<int()>& body) {
    // If fork fails, -1 is returned as is and body never runs.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // An exception escaping body leaves the exit code at 1.
        int code = 1;
        try {
            code = body();
        } catch (...) {
        }
        // _exit, not exit or return, so the child runs no gtest teardown or static destructors and
        // does not flush stdio buffers inherited from the parent a second time.
        _exit(code);
    }
    return pid;
}

// Retries waitpid while a signal interrupts it. A normal exit gives its status of 0 to 255 and a
// death by signal gives 1000 plus the signal number, for example 1009 for SIGKILL (9), so the two
// ranges never overlap.
int exitCodeOf(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// One lookup: a file name relative to the register's folder, a section ("" for keys before the
// first header), a key, and the value expected when "<default>" is the fallback.
struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniRegister, readsItemsOrTheDefault) {
    TempDir dir;
    writeFile(dir.file("f.ini"), kFixture);
    ::mkdir(dir.file("folder.ini").c_str(), 0700);
    // The length 14 is given explicitly because the content starts with a NUL byte, at which a
    // plain C string would stop; no item is expected to be read from this file.
    writeFile(dir.file("binary.ini"), std::string("\0\xff[\n=\n[[]]\n=x\n", 14));

    // The register is expected to trim whitespace around both key and value ("  odd = spaced  "
    // reads as odd=spaced). A line without '=' is not an item, and a missing file or a folder
    // named like a file gives the default.
    const ReadCase cases[] = {
        {"f.ini", "", "top", "1"},
        {"f.ini", "Main", "Trees", "A;B;"},
        {"f.ini", "Main", "Empty", ""}, // present but empty is not missing
        {"f.ini", "Main", "odd", "spaced"},
        {"f.ini", "Other", "k", "v"},
        {"f.ini", "Main", "Missing", "<default>"},
        {"f.ini", "Main", "top", "<default>"}, // keys before the headers belong to "" only
        {"f.ini", "", "Trees", "<default>"},
        {"f.ini", "Main", "garbage without equals sign", "<default>"},
        {"f.ini", "Nowhere", "k", "<default>"},
        {"missing.ini", "Main", "Trees", "<default>"},
        {"folder.ini", "Main", "Trees", "<default>"},
        {"binary.ini", "", "", "<default>"},
        {"binary.ini", "[", "x", "<default>"},
    };
    vkIniRegister reg;
    // File names in the cases resolve against this folder, so setLocation must succeed before the
    // lookups.
    ASSERT_TRUE(reg.setLocation(dir.path()));
    for (const auto& c : cases)
        EXPECT_EQ(reg.getItemByPath(c.file, c.section, c.key, "<default>"), c.expected)
            << c.file << " [" << c.section << "] " << c.key;
}

TEST(IniRegister, writingChangesOnlyTheItemsSetAndKeepsEveryOtherLineAsItWas) {
    TempDir dir;
    writeFile(dir.file("f.ini"), kFixture);
    ::chmod(dir.file("f.ini").c_str(), 0640);

    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.path()));
    // These four sets and two removals are only queued; the file on disk stays kFixture until
    // sync.
    reg.setItemByPath("f.ini", "Main", "Trees", "C;");
    reg.setItemByPath("f.ini", "Main", "New", "n");
    reg.setItemByPath("f.ini", "Added", "a", "b");
    reg.setItemByPath("f.ini", "", "top", "1"); // same value: the line keeps its spelling
    reg.RemoveSection("f.ini", "Other");
    // Removing a section that is not there is expected to do nothing and not throw.
    reg.RemoveSection("f.ini", "Never there");
    // Pending changes are what the register reads back before they are written.
    EXPECT_EQ(reg.getItemByPath("f.ini", "Main", "Trees", ""), "C;");
    EXPECT_EQ(reg.getItemByPath("f.ini", "Other", "k", "gone"), "gone");
    // Nothing has been written yet: the file still matches kFixture byte for byte.
    EXPECT_EQ(readFile(dir.file("f.ini")), kFixture);
    reg.sync();

    // A changed key keeps its place, and a new key goes after the last line of its section, here
    // after the hash comment. A new section is appended at the end, the removed [Other] disappears
    // with its item, and unparsed lines stay verbatim.
    EXPECT_EQ(readFile(dir.file("f.ini")), "; written by hand\n"
                                           "top = 1\n"
                                           "\n"
                                           "[Main]\n"
                                           "garbage without equals sign\n"
                                           "Trees=C;\n"
                                           "Empty=\n"
                                           "  odd = spaced  \n"
                                           "# hash comment\n"
                                           "New=n\n"
                                           "[Added]\n"
                                           "a=b\n");
    // The rewrite keeps the 0640 set before it rather than the mode a new file would get.
    EXPECT_EQ(modeOf(dir.file("f.ini")), 0640u);
    // No temporary file is left beside it.
    const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    // Exactly one entry means sync left no temporary file beside f.ini.
    EXPECT_EQ(entries, 1);
}

TEST(IniRegister, unparsableLinesSurviveARewrite) {
    TempDir dir;
    // Lines that form no valid header or item, starting with a NUL byte, must come back unchanged
    // after a rewrite.
    const std::string garbage = std::string("\0\xff garbage\n", 11) + "[[broken\n=no key\n]\n";
    writeFile(dir.file("g.ini"), garbage);
    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.path()));
    reg.setItemByPath("g.ini", "", "key", "value");
    reg.sync();
    // The new item for the "" section is appended after every kept line.
    EXPECT_EQ(readFile(dir.file("g.ini")), garbage + "key=value\n");
}

TEST(IniRegister, aRewriteKeepsTheCarriageReturnsOfEveryLine) {
    TempDir dir;
    // Every line ends in CRLF, and one value has a trailing space.
    const std::string crlf = "; made elsewhere\r\n[Main]\r\nk=v\r\nother = kept \r\n\r\n[Next]\r\nx=y\r\n";
    writeFile(dir.file("w.ini"), crlf);
    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.path()));
    // Neither the carriage return nor the padding is part of the value read back.
    EXPECT_EQ(reg.getItemByPath("w.ini", "Main", "other", ""), "kept");
    reg.setItemByPath("w.ini", "Main", "k", "changed");
    reg.setItemByPath("w.ini", "Next", "new", "n");
    reg.sync();
    // Kept and changed lines keep their CRLF, while the appended line new=n ends in a bare
    // newline.
    EXPECT_EQ(readFile(dir.file("w.ini")),
              "; made elsewhere\r\n[Main]\r\nk=changed\r\nother = kept \r\n\r\n[Next]\r\nx=y\r\nnew=n\n");
}

TEST(IniRegister, newFilesAreCreatedPrivateWhateverTheUmask) {
    TempDir dir;
    // With umask 0, any mode the register did not choose itself would show through unmasked, so
    // 0600 proves the register sets it.
    ScopedUmask open(0);
    vkIniRegister reg;
    // Neither this folder nor its parents exist yet; setLocation is expected to create them.
    ASSERT_TRUE(reg.setLocation(dir.file("home/.tarvex/tvc")));
    reg.setItemByPath("trace.ini", "trace level", "Error", "1");
    // A name with a subfolder creates that subfolder too, and an empty value still writes the key
    // line.
    reg.setItemByPath("sub/nested.ini", "", "k", "");
    reg.RemoveSection("untouched.ini", "Main"); // nothing to remove: no file appears
    reg.sync();

    // A new file gets a header only for a named section; the "" section's item in nested.ini is
    // written with no header.
    EXPECT_EQ(readFile(dir.file("home/.tarvex/tvc/trace.ini")), "[trace level]\nError=1\n");
    EXPECT_EQ(modeOf(dir.file("home/.tarvex/tvc/trace.ini")), 0600u);
    EXPECT_EQ(readFile(dir.file("home/.tarvex/tvc/sub/nested.ini")), "k=\n");
    EXPECT_EQ(modeOf(dir.file("home/.tarvex/tvc/sub/nested.ini")), 0600u);
    EXPECT_FALSE(tvctest::pathExists(dir.file("home/.tarvex/tvc/untouched.ini")));
}

TEST(IniRegister, setLocationCreatesMissingFoldersPrivateAndRefusesWhatCannotBeAFolder) {
    TempDir dir;
    ScopedUmask open(0);
    writeFile(dir.file("plain"), "x");
    ::mkdir(dir.file("shared").c_str(), 0755);

    struct Case {
        std::string location;
        bool accepted;
    } const cases[] = {
        {dir.file("a/b/c"), true},  {dir.file("shared"), true},     {dir.file("shared/"), true},
        {dir.file("plain"), false}, {dir.file("plain/sub"), false}, {"", false},
    };
    // A fresh register per case, so each location is judged on its own; getLocation returns the
    // string as given even when it was refused.
    for (const auto& c : cases) {
        vkIniRegister reg;
        EXPECT_EQ(reg.setLocation(c.location), c.accepted) << c.location;
        EXPECT_EQ(reg.getLocation(), c.location);
    }
    // Created folders, parents included, get 0700 under umask 0.
    EXPECT_EQ(modeOf(dir.file("a")), 0700u);
    EXPECT_EQ(modeOf(dir.file("a/b/c")), 0700u);
    EXPECT_EQ(modeOf(dir.file("shared")), 0755u); // an existing folder is left as it is

    // A system folder is read where it is and never made.
    vkIniRegister system;
    // With false as the second argument setLocation does not create the folder, so a missing one
    // is refused.
    EXPECT_FALSE(system.setLocation(dir.file("etc/opt/tarvex/tvc"), false));
    EXPECT_FALSE(tvctest::pathExists(dir.file("etc")));
    // A refused location still answers reads with the default.
    EXPECT_EQ(system.getItemByPath("login.conf", "", "Default_Tree", "none"), "none");
    // An existing folder is accepted in this mode.
    EXPECT_TRUE(system.setLocation(dir.file("shared"), false));

    // A trailing slash does not double up in the file path.
    vkIniRegister slash;
    ASSERT_TRUE(slash.setLocation(dir.file("shared/")));
    slash.setItemByPath("s.ini", "S", "k", "v");
    slash.sync();
    EXPECT_EQ(readFile(dir.file("shared/s.ini")), "[S]\nk=v\n");
}

TEST(IniRegister, aRefusedLocationAnswersDefaultsAndFailsToWriteWithAClearReason) {
    TempDir dir;
    writeFile(dir.file("plain"), "x");
    vkIniRegister reg;
    // plain is a file, so a folder below it can neither exist nor be made.
    ASSERT_FALSE(reg.setLocation(dir.file("plain/sub")));
    EXPECT_EQ(reg.getItemByPath("a.ini", "S", "k", "dflt"), "dflt");
    // The set is still queued without throwing; the failure appears only at sync.
    reg.setItemByPath("a.ini", "S", "k", "v");
    try {
        reg.sync();
        FAIL() << "sync into a folder below a file succeeded";
    } catch (const bcpException& e) {
        // The description must name the path and the strerror text of ENOTDIR.
        EXPECT_NE(e.getDescription().find(dir.file("plain/sub")), std::string::npos) << e.getDescription();
        EXPECT_NE(e.getDescription().find("Not a directory"), std::string::npos) << e.getDescription();
    }
}

TEST(IniRegister, aFailedSyncKeepsTheChangesForTheNextOne) {
    TempDir dir;
    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.file("tvc")));
    reg.setItemByPath("a.ini", "S", "k", "v");
    // The folder is replaced by a file behind the register's back.
    ::rmdir(dir.file("tvc").c_str());
    writeFile(dir.file("tvc"), "not a folder");
    // The queued item must survive this failure.
    EXPECT_THROW(reg.sync(), bcpException);

    ::unlink(dir.file("tvc").c_str());
    // Once the file is gone, sync must recreate the folder itself and write the kept item.
    reg.sync();
    EXPECT_EQ(readFile(dir.file("tvc/a.ini")), "[S]\nk=v\n");
}

// A writer stopped (Ctrl-Z) while it holds the folder's lock keeps the others waiting a while,
// not for ever: the sync gives up with the reason and keeps its change for the next one.
TEST(IniRegister, aSyncGivesUpOnAFolderAStoppedWriterHoldsAndKeepsItsChange) {
    TempDir dir;
    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.file("tvc")));
    reg.setItemByPath("a.ini", "S", "k", "v");
    // The child takes an exclusive flock on the folder itself and then stops itself while holding
    // it; exit code 3 reports that it could not take the lock.
    const pid_t writer = forkChild([&] {
        const int fd = ::open(dir.file("tvc").c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return 3;
        ::raise(SIGSTOP);
        return 0;
    });
    // Kills and reaps the stopped child if an ASSERT leaves the test early; pid is set to -1 once
    // the child has been reaped normally, so it is not killed afterwards.
    struct Reaped {
        pid_t pid;
        ~Reaped() {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    } reaped{writer};
    int status = 0;
    // WUNTRACED makes waitpid return as soon as the child stops, so the lock is held before sync
    // starts.
    ASSERT_EQ(::waitpid(writer, &status, WUNTRACED), writer);
    ASSERT_TRUE(WIFSTOPPED(status));

    const auto started = std::chrono::steady_clock::now();
    try {
        reg.sync();
        ADD_FAILURE() << "the sync wrote while another writer held the folder";
    } catch (const bcpException& e) {
        EXPECT_NE(e.getDescription().find("Another program keeps the folder"), std::string::npos) << e.getDescription();
    }
    // sync must give up within 20 seconds rather than wait on the lock for ever.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    // Nothing was written while the lock was held.
    EXPECT_FALSE(std::filesystem::exists(dir.file("tvc/a.ini")));

    ::kill(writer, SIGCONT);
    // 0 means the child took its lock and was only stopped; the lock goes away with its descriptor
    // when the child exits.
    EXPECT_EQ(exitCodeOf(writer), 0);
    reaped.pid = -1;
    // The change kept from the failed sync is written now that the lock is free.
    reg.sync();
    EXPECT_EQ(readFile(dir.file("tvc/a.ini")), "[S]\nk=v\n");
}

TEST(IniRegister, itemsThatWouldNotReadBackAreRejectedAndNothingIsWritten) {
    TempDir dir;
    writeFile(dir.file("f.ini"), kFixture);
    // Each row would not read back as the same item. The cases are a newline or carriage return in
    // a value or section, '=' in a key, an empty key, a key that would start a header or comment
    // line, and a key whose padding would be trimmed away.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } const cases[] = {
        {"Main", "Trees", "A\n[Injected]\nx=1"},
        {"Main", "Trees", "carriage\rreturn"},
        {"Main\n[Other", "k", "v"},
        {"Main", "a=b", "v"},
        {"Main", "", "v"},
        {"Main", "[Other", "x]"}, // the line would be a section header
        {"Main", "; comment", "v"},
        {"Main", " padded ", "v"},
    };
    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.path()));
    for (const auto& c : cases)
        EXPECT_THROW(reg.setItemByPath("f.ini", c.section, c.key, c.value), bcpException) << c.key << "=" << c.value;
    // Only rejected sets were made, so sync must leave the file exactly as it was.
    reg.sync();
    EXPECT_EQ(readFile(dir.file("f.ini")), kFixture);
}

TEST(IniRegister, syncWritesOnlyFilesChangedThroughTheRegister) {
    TempDir dir;
    writeFile(dir.file("a.ini"), "[S]\nx=1\nz=1\n");
    writeFile(dir.file("b.ini"), "[S]\ny=1\n");
    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.path()));
    EXPECT_EQ(reg.getItemByPath("a.ini", "S", "x", ""), "1");
    EXPECT_EQ(reg.getItemByPath("b.ini", "S", "y", ""), "1");

    // Mere reads write nothing: the file is not even replaced.
    const ino_t aBefore = inodeOf(dir.file("a.ini"));
    reg.sync();
    EXPECT_EQ(inodeOf(dir.file("a.ini")), aBefore);

    // Another program changes b.ini and another key of a.ini meanwhile.
    writeFile(dir.file("b.ini"), "[S]\ny=other writer\n");
    writeFile(dir.file("a.ini"), "[S]\nx=1\nz=other writer\n");
    const ino_t bBefore = inodeOf(dir.file("b.ini"));
    // Only a.ini gains a pending change; b.ini was only read.
    reg.setItemByPath("a.ini", "S", "x", "2");
    reg.sync();

    EXPECT_EQ(readFile(dir.file("b.ini")), "[S]\ny=other writer\n");
    EXPECT_EQ(inodeOf(dir.file("b.ini")), bBefore);
    // a.ini is merged with what is on disk at sync time: x takes the register's 2, while z keeps
    // the other writer's value instead of the cached 1.
    EXPECT_EQ(readFile(dir.file("a.ini")), "[S]\nx=2\nz=other writer\n");
    // After a sync the register reads what it wrote.
    EXPECT_EQ(reg.getItemByPath("a.ini", "S", "z", ""), "other writer");
}

TEST(IniRegister, reinitShowsOtherWritersAndKeepsUnsyncedChanges) {
    TempDir dir;
    vkIniRegister writer;
    vkIniRegister reader;
    ASSERT_TRUE(writer.setLocation(dir.path()));
    ASSERT_TRUE(reader.setLocation(dir.path()));
    writer.setItemByPath("h.ini", "S", "shared", "1");
    writer.sync();
    EXPECT_EQ(reader.getItemByPath("h.ini", "S", "shared", ""), "1");
    reader.setItemByPath("h.ini", "S", "own", "mine");

    writer.setItemByPath("h.ini", "S", "shared", "2");
    writer.sync();
    EXPECT_EQ(reader.getItemByPath("h.ini", "S", "shared", ""), "1"); // served from the cache
    // reinit drops the cached file contents but keeps the queued changes, so shared now reads 2
    // while own stays pending.
    reader.reinit();
    EXPECT_EQ(reader.getItemByPath("h.ini", "S", "shared", ""), "2");
    EXPECT_EQ(reader.getItemByPath("h.ini", "S", "own", ""), "mine");

    reader.sync();
    // The unsynced own is appended to the file as the writer left it.
    EXPECT_EQ(readFile(dir.file("h.ini")), "[S]\nshared=2\nown=mine\n");
}

TEST(IniRegister, writersInSeveralProcessesNeverLoseEachOthersKeys) {
    TempDir dir;
    // 4 writers each sync 25 times, so every key writer0 to writer3 must end at 24, the last
    // round's index.
    const int writers = 4;
    const int rounds = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w)
        children.push_back(forkChild([&dir, w] {
            vkIniRegister reg;
            // Exit code 2 marks a refused location, distinct from the 1 of an exception.
            if (!reg.setLocation(dir.path()))
                return 2;
            for (int i = 0; i < rounds; ++i) {
                // Each writer sets only its own key, so the others' keys survive only if every
                // sync merges with the file on disk.
                reg.setItemByPath("shared.ini", "Main", "writer" + std::to_string(w), std::to_string(i));
                reg.sync();
            }
            return 0;
        }));
    for (pid_t child : children)
        EXPECT_EQ(exitCodeOf(child), 0);

    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.path()));
    for (int w = 0; w < writers; ++w)
        EXPECT_EQ(reg.getItemByPath("shared.ini", "Main", "writer" + std::to_string(w), "lost"),
                  std::to_string(rounds - 1));
}

// The temporary files beside a settings file (a writer's file before its rename).
std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".big.ini.", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// A writer killed between making its temporary file and renaming it cannot clean
// up; the next writer of the folder does, and a live writer's file is never touched.
TEST(IniRegister, aKilledWritersTemporaryFileIsRemovedByTheNextWrite) {
    TempDir dir;
    std::vector<std::string> left;
    // Killing the writer exactly while its temporary file exists is a race, so up to 20 attempts
    // are made.
    for (int attempt = 0; attempt < 20 && left.empty(); ++attempt) {
        // Each sync writes 1000 values of more than 300 characters, over 300,000 bytes, in an
        // endless loop, so a temporary file exists for a noticeable share of the time.
        const pid_t writer = forkChild([&dir] {
            vkIniRegister reg;
            if (!reg.setLocation(dir.path()))
                return 2;
            for (int v = 0;; ++v) {
                for (int k = 0; k < 1000; ++k)
                    reg.setItemByPath("big.ini", "Main", "key" + std::to_string(k),
                                      std::to_string(v) + std::string(300, 'x'));
                reg.sync();
            }
        });
        // Bounded: a writer that ended early never makes one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (temporariesIn(dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
        }
        ::kill(writer, SIGKILL);
        // 1000 + SIGKILL confirms the child died by the signal while still writing.
        EXPECT_EQ(exitCodeOf(writer), 1000 + SIGKILL);
        left = temporariesIn(dir.path());
    }
    ASSERT_FALSE(left.empty()) << "the writer was never caught with its temporary file";

    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.path()));
    reg.setItemByPath("big.ini", "Main", "after", "1");
    reg.sync();
    // The next writer's sync removes the dead writer's leftover temporary file.
    EXPECT_EQ(temporariesIn(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(reg.getItemByPath("big.ini", "Main", "after", ""), "1");
}

// Version v of a settings file large enough that writing it takes many write calls.
std::string versionText(int v) {
    tvcIniText text;
    for (int k = 0; k < 200; ++k)
        text.set("Main", "key" + std::to_string(k), std::to_string(v) + std::string(300, 'x'));
    text.set("Main", "version", std::to_string(v));
    return text.serialize();
}

TEST(IniRegister, aFileRewrittenManyTimesIsNeverSeenHalfWrittenByAReaderProcess) {
    TempDir dir;
    const int versions = 150;
    vkIniRegister reg;
    ASSERT_TRUE(reg.setLocation(dir.path()));
    auto writeVersion = [&reg](int v) {
        for (int k = 0; k < 200; ++k)
            reg.setItemByPath("settings.ini", "Main", "key" + std::to_string(k),
                              std::to_string(v) + std::string(300, 'x'));
        reg.setItemByPath("settings.ini", "Main", "version", std::to_string(v));
        reg.sync();
    };
    // Version 0 is written and compared with versionText first, so the reader's comparison is
    // known to hold for a whole file.
    writeVersion(0);
    ASSERT_EQ(readFile(dir.file("settings.ini")), versionText(0));

    // ready tells the parent the reader has parsed a first whole version, and stop tells the
    // reader to end. report carries either the torn-read message or the count of distinct versions
    // seen.
    int ready[2], stop[2], report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t reader = forkChild([&] {
        ::close(ready[0]);
        ::close(stop[1]);
        ::close(report[0]);
        std::set<int> seen;
        for (;;) {
            const std::string text = readFile(dir.file("settings.ini"));
            const std::string* version = tvcIniText::parse(text).find("Main", "version");
            const int v = version ? std::atoi(version->c_str()) : -1;
            // A file with no version, or whose bytes differ from the full text of its own version,
            // is a torn read.
            if (!version || text != versionText(v)) {
                const std::string bad = "torn read of " + std::to_string(text.size()) + " bytes";
                (void)!::write(report[1], bad.data(), bad.size());
                return 1;
            }
            // Only the first distinct version sends the ready byte.
            if (seen.insert(v).second && seen.size() == 1)
                (void)!::write(ready[1], "r", 1);
            // A zero-timeout poll checks for the stop byte without slowing the read loop.
            pollfd p{stop[0], POLLIN, 0};
            if (::poll(&p, 1, 0) > 0)
                break;
        }
        const std::string count = std::to_string(seen.size());
        (void)!::write(report[1], count.data(), count.size());
        return 0;
    });
    // stop[0] stays open here too, so the stop byte never meets a closed pipe
    // when the reader has already given up.
    ::close(ready[1]);
    ::close(report[1]);
    char byte = 0;
    // Blocks until the reader has checked one whole version, so the rewrites start only once the
    // reader is running.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    for (int v = 1; v <= versions; ++v)
        writeVersion(v);
    ASSERT_EQ(::write(stop[1], "s", 1), 1);

    const int code = exitCodeOf(reader);
    char buffer[256] = {};
    // The reader has exited, so its whole message is already in the pipe; reading at most sizeof
    // buffer - 1 bytes keeps the buffer NUL-terminated for atoi.
    const ssize_t n = ::read(report[0], buffer, sizeof buffer - 1);
    ::close(ready[0]);
    ::close(stop[0]);
    ::close(stop[1]);
    ::close(report[0]);
    ASSERT_EQ(code, 0) << std::string(buffer, n > 0 ? n : 0);
    // The reader really ran alongside the writer.
    EXPECT_GE(std::atoi(buffer), 3) << "versions seen by the reader: " << buffer;
    // The last sync left exactly version 150 on disk.
    EXPECT_EQ(readFile(dir.file("settings.ini")), versionText(versions));
}

} // namespace
