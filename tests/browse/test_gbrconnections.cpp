// The connections program's command line, run as a process: it has no options
// of its own besides --author, and every argument error ends it with status 0
// before any window exists.
#include "simnetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef GBRCONNECTIONS
#error "GBRCONNECTIONS must name the program"
#endif

TEST(GbrConnections, commandLineAnswersWithoutOpeningAWindow) {
    struct Case {
        std::vector<std::string> args;
        std::string outStart; // what standard output begins with
        std::string errStart; // what standard error begins with
    };
    const Case cases[] = {
        {{"--author"}, "TVC GUI CONNECTIONS was written by\n\t", ""},
        {{"--version"}, "\n", ""},
        {{"-s", "FS1"}, "", "error: "},
        {{"--tree", "ACME"}, "", "error: "},
        {{"-display", ":0"}, "", "error: "},
    };
    // No X server: a window would make the program fail instead of answering.
    tvctest::ScopedEnv noDisplay("DISPLAY", nullptr);
    tvctest::ScopedEnv platform("QT_QPA_PLATFORM", "minimal");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const tvctest::SimNet::ToolResult result = tvctest::SimNet::run(GBRCONNECTIONS, c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart) << result.out;
        EXPECT_EQ(result.err.substr(0, c.errStart.size()), c.errStart) << result.err;
        if (c.args.front() == "--version") {
            EXPECT_NE(result.out.find("gbrconnections  version: 3.0.0"), std::string::npos) << result.out;
        }
        if (!c.errStart.empty()) {
            EXPECT_NE(result.err.find(" for arg "), std::string::npos) << result.err;
            EXPECT_TRUE(result.out.empty()) << result.out;
        }
    }
}
