// The privileged-launch chain: the first launcher on PATH starts the tool,
// detached, with the tool's arguments intact.
#include "tvcTestSupport.h"
#include "vkPrivilegedLauncher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

using Args = std::vector<std::string>;

// A folder that stands in for PATH, with scripts that write down how they were called.
class LaunchBench {
public:
    // m_dir is declared before m_path, so it exists when bin() is called here. PATH then names
    // only that bin, so only the launchers a test adds can be found.
    LaunchBench() : m_path("PATH", bin().c_str()) {}

    std::string bin() const { return m_dir.path() + "/bin"; }
    std::string log(const std::string& name) const { return m_dir.path() + "/" + name + ".args"; }

    // A launcher that records its arguments, then runs its command text through
    // a shell as a real one does (as root, there).
    void addLauncher(const std::string& name) {
        // Writes the log under .tmp and then moves it into place, so argsOf never reads a
        // half-written file. It then runs its second argument, the command text, through sh.
        script(bin() + "/" + name, "printf '%s\\0' \"$@\" > '" + log(name) + ".tmp' && /bin/mv '" + log(name) +
                                       ".tmp' '" + log(name) + "'\nexec /bin/sh -c \"$2\"\n");
    }
    // Present and executable, but it cannot be started.
    void addBrokenLauncher(const std::string& name) {
        // Executable, but its interpreter does not exist, so starting it fails.
        tvctest::writeFile(bin() + "/" + name, "#!/nonexistent/interpreter\n");
        ::chmod((bin() + "/" + name).c_str(), 0755);
    }
    // The tool itself: records its arguments.
    std::string tool() {
        // Lives outside bin, so PATH cannot find it; it is reached only through its full path.
        const std::string path = m_dir.path() + "/tools/qonf2";
        script(path, "printf '%s\\0' \"$@\" > '" + log("tool") + ".tmp' && /bin/mv '" + log("tool") + ".tmp' '" +
                         log("tool") + "'\n");
        return path;
    }

    // The arguments a program was called with, once it has run (it runs detached).
    Args argsOf(const std::string& name) const {
        // Polls for up to five seconds, since the program runs detached and may not have written
        // yet. Past the deadline the log is read anyway.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!tvctest::pathExists(log(name)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string text = tvctest::readFile(log(name));
        Args args;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(text.substr(start, end - start));
        return args;
    }

private:
    static void script(const std::string& path, const std::string& body) {
        tvctest::writeFile(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }
    tvctest::TempDir m_dir;
    tvctest::ScopedEnv m_path;
};

TEST(PrivilegedLauncher, theFirstLauncherOnPathStartsTheToolWithItsArguments) {
    struct Case {
        const char* name;
        std::vector<std::string> launchers;
        std::vector<std::string> broken;
        std::string used;
    };
    // used is the launcher Start must report. Where no launcher can start, Start must return an
    // empty string and the tool must still run with its arguments.
    const Case cases[] = {
        {"both present", {"kdesu", "gnomesu"}, {}, "kdesu"},
        {"gnomesu alone", {"gnomesu"}, {}, "gnomesu"},
        {"none", {}, {}, ""},
        {"kdesu cannot start", {"gnomesu"}, {"kdesu"}, "gnomesu"},
        {"neither can start", {}, {"kdesu", "gnomesu"}, ""},
    };
    for (const Case& c : cases) {
        LaunchBench bench;
        for (const auto& name : c.launchers)
            bench.addLauncher(name);
        for (const auto& name : c.broken)
            bench.addBrokenLauncher(name);
        const Args command{bench.tool(), "-i", "openslp"};

        EXPECT_EQ(vkPrivilegedLauncher::Start(command), c.used) << c.name;

        EXPECT_EQ(bench.argsOf("tool"), (Args{"-i", "openslp"})) << c.name;
        if (c.used == "kdesu") {
            // The launcher gets its flag and the whole command as one text of words joined by
            // spaces.
            EXPECT_EQ(bench.argsOf("kdesu"), (Args{"-n", command[0] + " -i openslp"})) << c.name;
        }
        if (c.used == "gnomesu") {
            EXPECT_EQ(bench.argsOf("gnomesu"), (Args{"-c", command[0] + " -i openslp"})) << c.name;
        }
        // Launchers other than the one reported must leave no log.
        for (const auto& name : c.launchers) {
            if (name != c.used) {
                EXPECT_FALSE(tvctest::pathExists(bench.log(name))) << c.name << ": " << name << " ran too";
            }
        }
    }
}

TEST(PrivilegedLauncher, argumentsSurviveTheLaunchersShellUnchanged) {
    for (const char* launcher : {"kdesu", "gnomesu"}) {
        LaunchBench bench;
        bench.addLauncher(launcher);
        tvctest::TempDir victim;
        const std::string trap = "$(touch " + victim.file("pwned") + ")";
        // Spaces, a quote, a command substitution, shell operators, an empty argument and a glob;
        // each must reach the tool unchanged as a single argument.
        const Args command{bench.tool(), "a b", "it's", trap, "`id`;|&<>", "", "*"};

        vkPrivilegedLauncher::Start(command);

        EXPECT_EQ(bench.argsOf("tool"), Args(command.begin() + 1, command.end())) << launcher;
        EXPECT_FALSE(tvctest::pathExists(victim.file("pwned"))) << launcher;
    }
}

TEST(PrivilegedLauncher, nothingStartableThrowsCodeZeroNamingTheReason) {
    LaunchBench bench;
    try {
        // The tool path does not exist and no launcher is installed, so nothing can start.
        vkPrivilegedLauncher::Start({"/nonexistent/sbin/qonf2", "firewall"});
        FAIL() << "a missing tool counted as started";
    } catch (const vkPrivilegedLauncher::Exception& e) {
        EXPECT_EQ(e.getCode(), 0);
        EXPECT_NE(e.getDescription().find("/nonexistent/sbin/qonf2"), std::string::npos) << e.getDescription();
    }
}

TEST(PrivilegedLauncher, returnsWithoutWaitingForTheTool) {
    LaunchBench bench;
    // Sleeps three seconds, so a Start that waited for it would fail the two-second bound.
    const std::string slow = bench.bin() + "/slowtool";
    tvctest::writeFile(slow, "#!/bin/sh\n/bin/sleep 3\n");
    ::chmod(slow.c_str(), 0755);
    const auto start = std::chrono::steady_clock::now();
    vkPrivilegedLauncher::Start({slow});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

} // namespace
