#include "simnetName.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SimnetName, namesSplitAtTheFirstUnescapedDot) {
    using Split = std::pair<std::string, std::string>;
    EXPECT_EQ(simnet::splitLeaf("alice.Sales.Acme"), Split("alice", "Sales.Acme"));
    EXPECT_EQ(simnet::splitLeaf("j\\.doe.Sales.Acme"), Split("j\\.doe", "Sales.Acme"));
    EXPECT_EQ(simnet::splitLeaf("Acme"), Split("Acme", ""));
}

TEST(SimnetName, escapedDotsStayInTheirPart) {
    using Parts = std::vector<std::string>;
    const std::pair<const char*, Parts> cases[] = {
        {"alice.Sales.Acme", {"alice", "Sales", "Acme"}},
        {"j\\.doe.Sales.Acme", {"j\\.doe", "Sales", "Acme"}},
        {"a..b", {"a", "", "b"}},
        {"", {""}},
        {"trailing\\", {"trailing\\"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(simnet::nameParts(c.first), c.second) << c.first;
}

// Every program that takes a directory name from a user goes through this one form,
// so the login, the directory calls and the script runner find the same object.
TEST(SimnetName, typedAndTypelessNamesComeToTheSameTypelessName) {
    const std::pair<const char*, const char*> cases[] = {
        {"alice.Sales.Acme", "alice.Sales.Acme"},
        {"CN=alice.OU=Sales.O=Acme", "alice.Sales.Acme"},
        {"cn=alice.ou=Sales.o=Acme", "alice.Sales.Acme"},
        {" .CN=alice.OU=Sales.O=Acme. ", "alice.Sales.Acme"},
        {"OU=Sales.O=Acme", "Sales.Acme"},
        {"DC=example.C=US", "example.US"},
        {"CN=j\\.doe.OU=Sales", "j\\.doe.Sales"},
        {"trailing\\.", "trailing\\."}, // an escaped dot is part of the name
        {"CN=.alice", "alice"},
        {"Name=x.Acme", "Name=x.Acme"}, // more than two letters: no type
        {"1=x", "1=x"},
        {"=x", "=x"},
        {"...", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(simnet::typelessName(c.first), c.second) << c.first;
}

} // namespace
