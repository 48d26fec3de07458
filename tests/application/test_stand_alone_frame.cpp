// The frame of the stand-alone tools, run as a real program: what the command
// line does before any window exists, and the body's result as exit status.
#include "simnetFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(StandAloneFrame, commandLineOutcomes) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string outStart; // what standard output begins with
        std::string errStart; // what standard error begins with
    };
    const Case cases[] = {
        {"author ends before the required options are asked for", {"--author"}, 0, "TVC Probe was written by\n\t", ""},
        {"a missing required option is one error line", {"-d", "VOL:dir"}, 0, "", "error: "},
        {"an option only the toolkit knows is an argument error",
         {"-d", "a", "-s", "b", "-display", ":0"},
         0,
         "",
         "error: "},
        {"help", {"-h"}, 0, "\nUSAGE: ", ""},
        {"version", {"--version"}, 0, "\n", ""},
        {"the body runs with the options and its result is the status",
         {"-d", "DATA:sales", "-s", "FS1"},
         7,
         "directory=DATA:sales server=FS1\n",
         ""},
    };
    for (const Case& c : cases) {
        const auto ran = tvctest::SimNet::run(TVC_STAND_ALONE_PROBE, c.args);
        EXPECT_EQ(ran.status, c.status) << c.name << "\n" << ran.err;
        EXPECT_EQ(ran.out.substr(0, c.outStart.size()), c.outStart) << c.name;
        EXPECT_EQ(ran.err.substr(0, c.errStart.size()), c.errStart) << c.name << "\n" << ran.err;
        if (c.errStart == "error: ") {
            EXPECT_NE(ran.err.find(" for arg "), std::string::npos) << c.name;
            EXPECT_EQ(ran.err.back(), '\n') << c.name;
            EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << c.name << ": one line";
        }
    }
}

} // namespace
