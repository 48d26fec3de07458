/*
 * Unit tests of the script interpreter, run in process with no tools or network. The fixture
 * builds the interpreter from a fixed variable table and from callbacks that record written lines,
 * map requests and pauses. Each test then checks those records. The map callback refuses only Z:,
 * which exercises failure reporting. The tests cover WRITE with variables and escapes, comments,
 * unknown commands, EXIT, the parsing of MAP arguments and MAP DISPLAY.
 */
#include "brScriptInterpreter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScriptLanguage : public ::testing::Test {
protected:
    // Variable 4 holds percent signs, a backslash, shell syntax and quotes, to show that values
    // are not expanded again. Variable 3 is empty.
    ScriptLanguage()
        : interpreter({{"LOGIN_NAME", "alice"},
                       {"CN", "alice"},
                       {"TREE", "ACME_TREE"},
                       {"LOGIN_CONTEXT", "Sales.Acme"},
                       {"0", "SRV1"},
                       {"1", "alice"},
                       {"2", "two"},
                       {"3", ""},
                       {"4", "%TREE \\n $(touch x) `id` \"q\""},
                       {"5", "five"}},
                      actions()) {}

    // The callbacks capture this. output, maps and pauses are declared before interpreter, so they
    // are already constructed when the interpreter is initialised with these callbacks.
    brScriptInterpreter::Actions actions() {
        brScriptInterpreter::Actions a;
        a.write = [this](const std::string& line) { output.push_back(line); };
        // Drive Z: fails, everything else is mapped.
        a.map = [this](const brMapRequest& request, std::string& report) {
            maps.push_back(request);
            const bool made = request.local != "Z:";
            // The report is what the interpreter prints for the line, unless DISPLAY OFF silences
            // a success.
            report = (made ? "mapped " : "failed ") + request.local;
            return made;
        };
        a.pause = [this] { ++pauses; };
        return a;
    }

    std::vector<std::string> output;
    std::vector<brMapRequest> maps;
    int pauses = 0;
    brScriptInterpreter interpreter;
};

TEST_F(ScriptLanguage, writeTextAndVariables) {
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"WRITE \"Hello\"", "Hello"},
        {"write \"Hello %LOGIN_NAME in %TREE\"", "Hello alice in ACME_TREE"},
        {"WRITE \"a\\nb\"", "a\nb"},
        {"WRITE \"say \\\"hi\\\" \\\\ done\"", "say \"hi\" \\ done"},
        {"WRITE \"Hi \"; LOGIN_NAME; \"!\"", "Hi alice!"},
        {"WRITE \"%0/%1/%2/%3/%5\"", "SRV1/alice/two//five"},
        {"WRITE \"%TREEX %UNKNOWN 100% %9 %\"", "ACME_TREEX %UNKNOWN 100% %9 %"},
        {"WRITE plain %LOGIN_NAME", "plain alice"},
        // A value is printed as it is: no variable, escape or command inside it is acted on.
        {"WRITE \"[%4]\"", "[%TREE \\n $(touch x) `id` \"q\"]"},
        {"WRITE \"unterminated %CN", "unterminated alice"},
    };
    // Each line must run without ending the script and print exactly one line. The cases show the
    // command name is case-insensitive, and the longest known variable wins: %TREEX prints
    // ACME_TREEX. Unknown names, %9 and a lone % are kept as they are.
    for (const auto& c : cases) {
        output.clear();
        EXPECT_TRUE(interpreter.run(c.line, "s"));
        ASSERT_EQ(1u, output.size()) << c.line;
        EXPECT_EQ(c.printed, output[0]) << c.line;
    }
}

TEST_F(ScriptLanguage, commentsAreSkippedUnknownCommandsReportedAndExitEndsEverything) {
    EXPECT_FALSE(interpreter.run("REM first\n; second\n* third\n\n   WRITE \"1\"\r\nFROB now\nREMINDER\n"
                                 "PAUSE\nexit\nWRITE \"2\"\n",
                                 "user login script"));
    EXPECT_EQ((std::vector<std::string>{"1", "user login script line 6: unknown command FROB",
                                        "user login script line 7: unknown command REMINDER"}),
              output);
    EXPECT_EQ(1, pauses);
}

TEST_F(ScriptLanguage, mapLinesAreParsed) {
    const struct {
        const char* arguments;
        bool root;
        const char* local;
        const char* server;
        const char* volume;
        const char* path;
    } cases[] = {
        {"F:=SRV1/VOL1:home/alice", false, "F:", "SRV1", "VOL1", "home/alice"},
        {"ROOT H:=SRV1\\VOL1:\\home\\", true, "H:", "SRV1", "VOL1", "home"},
        {"root G := DATA:", true, "G:", "", "DATA", ""},
        {"/tmp/x:=SRV2/SYS:public/", false, "/tmp/x", "SRV2", "SYS", "public"},
        {"~/net/docs:=VOL1:/shared", false, "~/net/docs", "", "VOL1", "shared"},
    };
    // parseMap is static. The cases show ROOT in any case, backslashes as separators, and spaces
    // around :=. A volume without a server leaves the server empty, and slashes at either end of
    // the path are dropped.
    for (const auto& c : cases) {
        brMapRequest request;
        std::string reason;
        ASSERT_TRUE(brScriptInterpreter::parseMap(c.arguments, request, reason)) << c.arguments << ": " << reason;
        EXPECT_EQ(c.root, request.root) << c.arguments;
        EXPECT_EQ(c.local, request.local) << c.arguments;
        EXPECT_EQ(c.server, request.server) << c.arguments;
        EXPECT_EQ(c.volume, request.volume) << c.arguments;
        EXPECT_EQ(c.path, request.path) << c.arguments;
    }
}

TEST_F(ScriptLanguage, malformedMapLinesAreReportedAndMapNothing) {
    // These cases lack :=, a volume, the colon after the volume or a local name, and the INS form
    // is refused. Each must give a reason.
    for (const char* arguments : {"F:", "F:=SRV1/:x", "F:=SRV1/VOL1", ":=SYS:", "INS S1:=SYS:PUBLIC"}) {
        brMapRequest request;
        std::string reason;
        EXPECT_FALSE(brScriptInterpreter::parseMap(arguments, request, reason)) << arguments;
        EXPECT_FALSE(reason.empty()) << arguments;
    }
    // A malformed line never reaches the map callback and is reported with the script name and
    // line number.
    interpreter.run("MAP F:=SRV1/VOL1", "s");
    EXPECT_TRUE(maps.empty());
    ASSERT_EQ(1u, output.size());
    EXPECT_EQ(0u, output[0].find("s line 1: MAP: "));
}

TEST_F(ScriptLanguage, mapExpandsVariablesAndDisplayOffSilencesOnlySuccess) {
    // DISPLAY lines are not map requests, so there are four maps: H, G, Z and I, with %0 expanded
    // in G's server. G's success is silent, while Z's failure is printed despite DISPLAY OFF.
    interpreter.run("MAP H:=SRV1/VOL1:home/%LOGIN_NAME\nMAP DISPLAY OFF\nMAP G:=%0/VOL1:\nMAP Z:=VOL1:\n"
                    "MAP DISPLAY ON\nMAP I:=VOL1:",
                    "s");
    ASSERT_EQ(4u, maps.size());
    EXPECT_EQ("home/alice", maps[0].path);
    EXPECT_EQ("SRV1", maps[1].server);
    EXPECT_EQ((std::vector<std::string>{"mapped H:", "failed Z:", "mapped I:"}), output);
}

} // namespace
