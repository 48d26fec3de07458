// gbrpurge and gbrsalvage run as processes: their command lines.
#include "simnetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pairs a program's path with the name its --author text starts with.
struct Program {
    const char* path;
    const char* message;
};

const std::vector<Program> kPrograms = {{GBRPURGE, "TVC Purge"}, {GBRSALVAGE, "TVC Salvage"}};

// Each of --author, --version and -h must exit with status 0 even though neither -d nor -s is
// given.
TEST(PurgeSalvagePrograms, authorHelpAndVersionNeedNoRequiredOption) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.message);
        const auto author = tvctest::SimNet::run(p.path, {"--author"});
        EXPECT_EQ(author.status, 0);
        EXPECT_EQ(author.out.rfind(std::string(p.message) + " was written by\n\t", 0), 0u) << author.out;

        const auto version = tvctest::SimNet::run(p.path, {"--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_NE(version.out.find("3.0.0"), std::string::npos);

        const auto help = tvctest::SimNet::run(p.path, {"-h"});
        EXPECT_EQ(help.status, 0);
        for (const char* option : {"--directory", "--server", "--author"})
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

// A missing required option or one only the toolkit knows must give exactly one line on standard
// error, starting "error: " and containing " for arg ", nothing on standard output, and status 0.
TEST(PurgeSalvagePrograms, argumentErrorsAreOneLineOnStandardErrorAndStatusZero) {
    const std::vector<std::vector<std::string>> commandLines = {
        {"-d", "DATA:docs"},                          // no server
        {"-s", "FS1"},                                // no directory
        {"-d", "DATA:docs", "-s", "FS1", "-display"}, // an option only the toolkit knows
    };
    for (const Program& p : kPrograms) {
        for (const auto& args : commandLines) {
            // The last argument tells the three command lines apart in the trace.
            SCOPED_TRACE(std::string(p.message) + " " + args.back());
            const auto result = tvctest::SimNet::run(p.path, args);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(" for arg "), std::string::npos) << result.err;
            // The first newline being the last character means the message is exactly one line.
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
            EXPECT_TRUE(result.out.empty());
        }
    }
}

} // namespace
