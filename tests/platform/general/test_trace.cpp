/*
 * Tests the tracing facility: that settings read from an ini file configure the static trace, that
 * level filtering and printf-style formatting reach the output file, that lines written
 * concurrently from many threads stay whole, and that ForbidStdOut/unForbidStdOut nest as a
 * counter. Each test that changes the global trace configuration calls CTrace::Configure(0, "") at
 * its end so later tests do not inherit it.
 */
#include "CIniFile.h"
#include "CTrace.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Warning=1 and Error=yes are on while Debug and Info are 0, so only the warning and error lines
// may reach out.log.
TEST(Trace, settingsFromATraceFileApplyAfterTheObjectIsGone) {
    tvctest::TempDir dir;
    tvctest::writeFile(dir.file("TrayTest.ini"), "[trace level]\nDebug=0\nInfo=0\nWarning=1\nError=yes\n"
                                                 "[trace output]\nFile=" +
                                                     dir.file("out.log") + "\n");
    CIniFile ini;
    ASSERT_TRUE(ini.Read(dir.file("TrayTest.ini")));
    // The object is created and destroyed at once; the settings it applied must outlive it and
    // keep routing the static calls below to out.log.
    delete new CTrace(ini);

    CTrace::Debug("hidden %d", 1);
    CTrace::Warning("shown %s", "warning");
    // %0X prints the int as unsigned 32-bit hex: 2^32 - 777 = 0xFFFFFCF7, as the last expectation
    // checks.
    CTrace::Error("Code:%0X", -777);
    // Resets the global level and output so the file settings do not leak into later tests; the
    // log is only read afterwards.
    CTrace::Configure(0, "");

    const std::string log = tvctest::readFile(dir.file("out.log"));
    EXPECT_EQ(log.find("hidden"), std::string::npos);
    EXPECT_NE(log.find("WARNING shown warning\n"), std::string::npos);
    EXPECT_NE(log.find("ERROR Code:FFFFFCF7\n"), std::string::npos);
}

TEST(Trace, missingTraceFileIsNotRead) {
    CIniFile ini;
    EXPECT_FALSE(ini.Read("/nonexistent/TrayTest.ini"));
}

// 8 threads × 500 lines = 4000 lines, each about 330 characters, which gives concurrent writes
// many chances to overlap.
TEST(Trace, linesFromManyThreadsAtOnceNeverInterleave) {
    tvctest::TraceCapture trace;
    const std::string payload(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < 500; ++i)
                CTrace::Debug("thread %d line %d %s end", t, i, payload.c_str());
        });
    for (auto& t : threads)
        t.join();

    const auto lines = trace.messages();
    ASSERT_EQ(lines.size(), 8u * 500u);
    std::set<std::string> seen;
    for (const auto& line : lines) {
        int t = -1, i = -1;
        char rest[400] = {};
        // %399s stops at the first space, so it only proves the prefix parsed; the next check
        // compares the whole line to catch torn or mixed lines.
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %399s", &t, &i, rest), 3) << line;
        EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(i) + " " + payload + " end");
        seen.insert(line);
    }
    // A set of equal size means no line was duplicated, so every (thread, line) pair arrived
    // exactly once.
    EXPECT_EQ(seen.size(), lines.size());
}

TEST(Trace, forbiddenStandardOutputNestsAndIsSafeWhileOtherThreadsTrace) {
    // Standard output is the destination when no file is set.
    CTrace::Configure(CTrace::LevelDebug, "");
    testing::internal::CaptureStdout();
    CTrace::ForbidStdOut();
    CTrace::ForbidStdOut();
    CTrace::Debug("silent 1");
    CTrace::unForbidStdOut();
    CTrace::Debug("silent 2");
    CTrace::unForbidStdOut();
    // This third unForbid goes past zero; the following Forbid must still silence "silent 3", so
    // the count must not drop below zero.
    CTrace::unForbidStdOut(); // one too many must not switch the next Forbid off
    CTrace::ForbidStdOut();
    CTrace::Debug("silent 3");
    CTrace::unForbidStdOut();
    CTrace::Debug("loud");

    std::thread worker([] {
        for (int i = 0; i < 2000; ++i)
            CTrace::Debug("worker %d", i);
    });
    // Toggling the forbid while the worker traces checks that the switch can change under
    // concurrent writers without crashing or deadlocking.
    for (int i = 0; i < 2000; ++i) {
        CTrace::ForbidStdOut();
        CTrace::unForbidStdOut();
    }
    worker.join();
    const std::string out = testing::internal::GetCapturedStdout();
    CTrace::Configure(0, "");

    EXPECT_EQ(out.find("silent"), std::string::npos);
    EXPECT_NE(out.find("DEBUG loud\n"), std::string::npos);
}

} // namespace
