/*
 * Unit tests for the free string helpers: boolean parsing, case changes, splitting, DHCP lease
 * parsing, clearing a secret, escaping and number conversion. Most checks are direct input and
 * output pairs, but FixStringQuotes is checked by running its result through a real shell.
 */
#include "bcpException.h"
#include "tvcStringUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

TEST(Strings, convertToBool) {
    // Parsing ignores case and surrounding spaces; anything else, including "2" and "", is false.
    for (const char* yes : {"1", "yes", "YES", "True", "true", " on "})
        EXPECT_TRUE(ConvertToBool(yes)) << yes;
    for (const char* no : {"0", "no", "No", "false", "", "maybe", "2"})
        EXPECT_FALSE(ConvertToBool(no)) << no;
}

TEST(Strings, caseConversions) {
    std::string s = "Tree_1.Ab";
    UpperCase(s);
    EXPECT_EQ(s, "TREE_1.AB");
    EXPECT_EQ(ConvertToUpper("abc"), "ABC");
    EXPECT_EQ(ConvertToLower("ABC.d"), "abc.d");
    EXPECT_TRUE(ICompareString("TREE", "tree"));
    EXPECT_FALSE(ICompareString("TREE", "tree2"));
}

TEST(Strings, splitCommaDelimitedDropsEmptyPieces) {
    // Pieces are trimmed of spaces and empty ones dropped, so a trailing delimiter adds nothing.
    EXPECT_EQ(SplitCommaDelimitedString("a, b,,c ,", ','), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(SplitCommaDelimitedString("T1;T2;", ';'), (Pieces{"T1", "T2"}));
    EXPECT_EQ(SplitCommaDelimitedString("", ';'), Pieces{});
}

TEST(Strings, historyRoundTripsItsStoredForm) {
    // Unlike the comma split, empty entries survive: each entry is stored with a trailing ';' and
    // must split back to the same list, including the "" in the middle.
    const std::vector<Pieces> histories = {{}, {"a"}, {"a", "b", "c"}, {"login.scr", "", "x y"}};
    for (const auto& history : histories) {
        std::string stored;
        for (const auto& entry : history)
            stored += entry + ";";
        EXPECT_EQ(SplitHistoryDataString(stored, ';'), history) << stored;
    }
}

TEST(Strings, dhcpLeaseTakesTheLastCompleteLease) {
    const std::string file = "lease {\n  option qds-tree-name \"OLD\";\n}\n"
                             "lease {\n  interface \"eth0\";\n  option qds-servers \"SRV1\";\n"
                             "  option qds-context \"OU=Sales.O=Acme\";\n  option qds-tree-name \"ACME\";\n}\n"
                             "lease {\n  option qds-tree-name \"HALF\";\n";
    // The third lease has no closing brace, so the second, complete lease is the one returned.
    const std::string lease = ParseDhcpLease(file);
    bool found = false;
    EXPECT_EQ(ParseDhcpOption(lease, "option qds-tree-name", found), "ACME");
    EXPECT_TRUE(found);
    EXPECT_EQ(ParseDhcpOption(lease, "option qds-context", found), "OU=Sales.O=Acme");
    EXPECT_EQ(ParseDhcpOption(lease, "option qds-servers", found), "SRV1");
    ParseDhcpOption(lease, "option qds-server", found); // a prefix of another option is not that option
    EXPECT_FALSE(found);
    EXPECT_EQ(ParseDhcpLease("no leases here"), "");
}

TEST(Strings, zeroStringEmptiesTheSecret) {
    std::string secret = "s3cret-password";
    ZeroString(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(std::string(secret.data(), 15), std::string(15, '\0')); // the old bytes are gone
}

TEST(Strings, addSlashToDots) {
    EXPECT_EQ(AddSlashToDots("john.smith"), "john\\.smith");
    EXPECT_EQ(AddSlashToDots("a\\.b.c"), "a\\.b\\.c");
    EXPECT_EQ(AddSlashToDots("plain"), "plain");
}

TEST(Strings, fixStringQuotesMakesOneShellWordOfAnyValue) {
    const std::vector<std::string> values = {"plain", "two words",     "q\"uote",          "$(touch /tmp/x)",
                                             "`id`",  "back\\slash\\", "semi;colon|pipe&", "'single'",
                                             ""};
    for (const auto& value : values) {
        // The quoted value is placed inside double quotes in a printf command. The shell's output
        // is compared with the original value passed in through the EXPECTED environment variable,
        // so any quoting error makes test return non-zero.
        const std::string command = "test \"$(printf '%s' \"" + FixStringQuotes(value) + "\")\" = \"$EXPECTED\"";
        setenv("EXPECTED", value.c_str(), 1);
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << value;
    }
    unsetenv("EXPECTED");
    // A newline or NUL byte cannot be quoted this way and must throw.
    EXPECT_THROW(FixStringQuotes("line\nbreak"), bcpException);
    EXPECT_THROW(FixStringQuotes(std::string("nul\0byte", 8)), bcpException);
}

TEST(Strings, numbersAndTrimming) {
    EXPECT_EQ(ConvertToLongInt("1702656000"), 1702656000L);
    EXPECT_EQ(ConvertToLongInt(" -12 "), -12);
    // A number followed by other characters gives 0, not 12.
    EXPECT_EQ(ConvertToLongInt("12abc"), 0);
    EXPECT_EQ(ConvertToLongInt(""), 0);
    EXPECT_EQ(ConvertToString(-5), "-5");
    EXPECT_EQ(Trim("  3.0.0 \n"), "3.0.0");
    EXPECT_EQ(RemoveBraces("{3.0.0}"), "3.0.0");
}

} // namespace
