/*
 * Tests tvcLdap's contextless lookup of a user's contexts against a local slapd, driven by the ini
 * files the configuration dialogs write. LdapSettings writes and syncs keys into those files under
 * a temporary folder, and the fixture's find builds a fresh tvcLdap over that folder for each
 * lookup, so every rewrite of the settings is read by the next call. Cases cover name matching,
 * filter characters, the switches that suppress any lookup, search scope and tree reporting,
 * server order and failover, TLS refusal, connection timeouts, and the context/DN conversions.
 */
#include "tvcLdap.h"

#include "slapdFixture.h"
#include "tvcTestSupport.h"
#include "vkIniRegister.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

using tvctest::SlapdServer;

namespace {

using Record = std::pair<std::string, std::string>; // tree, context

// Keeps each match's tree and context in order, for cases where the order of results matters.
std::vector<Record> records(const std::list<absConnection>& found) {
    std::vector<Record> result;
    for (const auto& c : found)
        result.emplace_back(c.getTree(), c.getContext());
    return result;
}

// A set ignores order and merges duplicates, so callers also compare sizes to see that no context
// came back twice.
std::set<std::string> contexts(const std::list<absConnection>& found) {
    std::set<std::string> result;
    for (const auto& c : found)
        result.insert(c.getContext());
    return result;
}

// The client's settings as the configuration dialogs write them.
class LdapSettings {
public:
    // Every ini file written through this object is placed in dir, the folder tvcLdap is later
    // pointed at.
    explicit LdapSettings(const std::string& dir) { m_register.setLocation(dir); }

    LdapSettings& main(const std::string& key, const std::string& value) {
        return set("LdapConf.ini", "Main", key, value);
    }
    // A server on this machine, asked at the given port.
    LdapSettings& server(const std::string& name, int port, int connectionTimeout = 5) {
        set("LdapServerProperties.ini", name, "SearchTimeout", "20");
        set("LdapServerProperties.ini", name, "ConnectionTimeout", std::to_string(connectionTimeout));
        // SearchTimeout is always 20 s; only the connection timeout varies between callers.
        return set("LdapServerProperties.ini", name, "UnecryptedPort", std::to_string(port));
    }
    // Exactly one scope key is set to "1" for the tree; Contexts holds the ';'-separated context
    // list.
    LdapSettings& tree(const std::string& name, const std::string& contexts, bool subtree) {
        set("LdapTreeProperties.ini", name, subtree ? "SearchContextAndSubtree" : "SearchContextOnly", "1");
        return set("LdapTreeProperties.ini", name, "Contexts", contexts);
    }
    LdapSettings& set(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) {
        // Syncing after each key puts it on disk before any tvcLdap built afterwards reads the
        // files.
        m_register.setItemByPath(file, section, key, value);
        m_register.sync();
        return *this;
    }

private:
    vkIniRegister m_register;
};

class tvcLdapTest : public ::testing::Test {
protected:
    // Contextless login on, one server: the test's slapd.
    void SetUp() override {
        settings.main("EnableLDAPContextlessLogin", "1")
            .main("Servers", "127.0.0.1;")
            .server("127.0.0.1", slapd.port());
    }
    std::list<absConnection> find(const std::string& user, bool askEveryServer = false) {
        // A new tvcLdap per call reads the settings as they are now, so cases can change them
        // between lookups.
        tvcLdap ldap(dir.path());
        return ldap.findContextNameFromObject(user, askEveryServer);
    }

    SlapdServer slapd;
    tvctest::TempDir dir;
    // Declared after dir because it is initialised from dir.path(); members are built in
    // declaration order.
    LdapSettings settings{dir.path()};
};

TEST_F(tvcLdapTest, findsEveryContextThatHoldsAPersonOfThatName) {
    struct Case {
        const char* user;
        std::set<std::string> contexts;
    };
    // Matching ignores case (ALICE), lists every context holding a person of that name once (bob),
    // keeps escaped dots (erin), and finds names containing parentheses or '*' literally.
    const Case cases[] = {
        {"alice", {"ou=Sales.o=ACME"}}, // the organizationalRole alice in Dev is not a person
        {"ALICE", {"ou=Sales.o=ACME"}},
        {"bob", {"ou=Sales.o=ACME", "ou=Dev.o=ACME"}},
        {"dave", {"ou=Lab.ou=Dev.o=ACME"}},
        {"erin", {"ou=R\\.D.o=ACME"}},
        {"carol (ext)", {"ou=Sales.o=ACME"}},
        {"star*user", {"ou=Sales.o=ACME"}},
        {"nobody", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const auto found = find(c.user);
        EXPECT_EQ(contexts(found), c.contexts);
        EXPECT_EQ(found.size(), c.contexts.size());
        for (const auto& record : found)
            EXPECT_EQ(record.getTree(), "UNDEFINED TREE");
    }
}

TEST_F(tvcLdapTest, filterCharactersInTheNameDoNotWidenTheSearch) {
    // None of these is the exact cn of a person, so any match would mean the text widened the LDAP
    // filter instead of being matched literally.
    const char* names[] = {"*",     "a*",    "*)(objectClass=*", "alice)(cn=*", "alice)(|(cn=*",
                           "bob\\", "star*", "carol (ext",       "(",           ")",
                           "al*ce", "*user", "bob\\2a"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(find(name).empty());
    }
}

TEST_F(tvcLdapTest, noLookupWithoutContextlessLoginServersOrName) {
    // Every case below would throw if it asked the server, which is unreachable now.
    const tvctest::ClosedPort closed;
    // From here on any actual query fails to connect; the last check of the test proves that.
    settings.server("127.0.0.1", closed.port());
    struct Case {
        const char* what;
        const char* contextless;
        const char* servers;
        const char* user;
    };
    const Case cases[] = {
        {"contextless login off", "", "127.0.0.1;", "alice"},
        {"no server", "1", "", "alice"},
        {"only separators", "1", ";;", "alice"},
        {"empty name", "1", "127.0.0.1;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both keys are rewritten for every case, so each case starts from its own values rather
        // than the previous one's.
        settings.main("EnableLDAPContextlessLogin", c.contextless).main("Servers", c.servers);
        EXPECT_NO_THROW(EXPECT_TRUE(find(c.user).empty()));
    }
    settings.main("EnableLDAPContextlessLogin", "1").main("Servers", "127.0.0.1;");
    // With the switches restored the same lookup does contact the closed port and throws, showing
    // the empty results above came without a query.
    EXPECT_THROW(find("alice"), tvcLdap::Exception);
}

TEST_F(tvcLdapTest, searchScopeAndTreelessLoginDecideWhereToLookAndWhichTreeToTell) {
    struct Case {
        const char* what;
        bool treeless;
        bool scope;
        const char* acmeContexts;
        bool acmeSubtree;
        const char* otherContexts;
        const char* user;
        std::vector<Record> expected;
    };
    const std::string U = "UNDEFINED TREE";
    // The tree is reported only when treeless login and context scope are both on and a configured
    // context matched; with scope off or no contexts configured the whole server is searched and
    // the tree stays undefined.
    const Case cases[] = {
        {"scope off searches the whole server",
         true,
         false,
         "Sales.ACME;",
         false,
         "",
         "dave",
         {{U, "ou=Lab.ou=Dev.o=ACME"}}},
        {"context only misses deeper users", true, true, "Dev.ACME;", false, "", "dave", {}},
        {"context and subtree reaches them",
         true,
         true,
         "Dev.ACME;",
         true,
         "",
         "dave",
         {{"ACME", "ou=Lab.ou=Dev.o=ACME"}}},
        {"tree not told without treeless login",
         false,
         true,
         "Dev.ACME;",
         true,
         "",
         "dave",
         {{U, "ou=Lab.ou=Dev.o=ACME"}}},
        {"only the configured contexts", true, true, "Sales.ACME;", true, "", "bob", {{"ACME", "ou=Sales.o=ACME"}}},
        {"typed and LDAP forms, trees in order",
         true,
         true,
         "OU=Sales.O=ACME;",
         false,
         "ou=Dev,o=ACME;",
         "bob",
         {{"ACME", "ou=Sales.o=ACME"}, {"OTHER", "ou=Dev.o=ACME"}}},
        {"a context the server lacks is skipped",
         true,
         true,
         "Nowhere.ACME;Sales.ACME;",
         false,
         "",
         "alice",
         {{"ACME", "ou=Sales.o=ACME"}}},
        {"escaped dot in a context", true, true, "R\\.D.ACME;", false, "", "erin", {{"ACME", "ou=R\\.D.o=ACME"}}},
        {"no context configured: whole server", true, true, "", false, "", "erin", {{U, "ou=R\\.D.o=ACME"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All five keys are written for every case, so no value carries over from the previous
        // case.
        settings.main("EnableLDAPTreelessLogin", c.treeless ? "1" : "")
            .main("EnableLDAPContextSearchScope", c.scope ? "1" : "")
            .main("Trees", "ACME;OTHER;")
            .tree("ACME", c.acmeContexts, c.acmeSubtree)
            .tree("OTHER", c.otherContexts, false);
        // Vectors are compared, so the order of results (ACME before OTHER, as listed in Trees) is
        // checked too.
        EXPECT_EQ(records(find(c.user)), c.expected);
    }
}

TEST_F(tvcLdapTest, serversAreTriedInTheirOrderUntilOneAnswers) {
    // The second server holds the default entries plus a bob under ou=Support, which reveals when
    // it was the one asked.
    SlapdServer second(std::string(SlapdServer::defaultLdif()) + R"(
dn: ou=Support,o=ACME
objectClass: organizationalUnit
ou: Support

dn: cn=bob,ou=Support,o=ACME
objectClass: inetOrgPerson
cn: bob
sn: Bell
)");
    // 127.0.0.2 is this machine too, but nothing listens there.
    settings.server("127.0.0.2", slapd.port()).server("LOCALHOST", second.port());

    struct Case {
        const char* what;
        const char* servers;
        bool askEveryServer;
        std::set<std::string> contexts;
    };
    const Case cases[] = {
        {"first answers", "127.0.0.1;LOCALHOST;", false, {"ou=Sales.o=ACME", "ou=Dev.o=ACME"}},
        {"unreachable one skipped",
         "127.0.0.2;LOCALHOST;",
         false,
         {"ou=Sales.o=ACME", "ou=Dev.o=ACME", "ou=Support.o=ACME"}},
        {"every server, joined once",
         "127.0.0.1;127.0.0.2;LOCALHOST;",
         true,
         {"ou=Sales.o=ACME", "ou=Dev.o=ACME", "ou=Support.o=ACME"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.main("Servers", c.servers);
        const auto found = find("bob", c.askEveryServer);
        EXPECT_EQ(contexts(found), c.contexts);
        EXPECT_EQ(found.size(), c.contexts.size());
    }

    // A server that went away since is passed over as well.
    settings.main("Servers", "127.0.0.1;LOCALHOST;");
    slapd.stop();
    EXPECT_EQ(contexts(find("bob")).count("ou=Support.o=ACME"), 1u);
}

TEST_F(tvcLdapTest, failsWithTheLdapCodeWhenNoServerCanBeAsked) {
    settings.main("Servers", "127.0.0.2;NOT A HOST;");
    try {
        find("alice");
        FAIL() << "no exception";
    } catch (const tvcLdap::Exception& e) {
        EXPECT_NE(e.getCode(), 0);
        // The description names the server that failed, here 127.0.0.2.
        EXPECT_NE(e.getDescription().find("127.0.0.2"), std::string::npos);
    }
}

TEST_F(tvcLdapTest, encryptedSettingRefusesAServerWithoutTls) {
    // The server speaks plain LDAP only; the client must not fall back to it.
    settings.set("LdapServerProperties.ini", "127.0.0.1", "EcryptedPort", std::to_string(slapd.port()));
    EXPECT_THROW(find("alice"), tvcLdap::Exception);
}

TEST_F(tvcLdapTest, connectionTimeoutBoundsAServerThatNeverAnswers) {
    // A listener that completes the connection but never reads or answers.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port; getsockname below reads the one chosen.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t length = sizeof addr;
    getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &length);
    // The listener never calls accept, so the kernel completes the TCP handshake from its backlog
    // and the client then waits for an answer that never comes.
    ASSERT_EQ(listen(silent, 4), 0);

    // A 1 s connection timeout for the silent listener, then the real slapd as the fallback
    // server.
    settings.server("127.0.0.1", ntohs(addr.sin_port), 1).server("LOCALHOST", slapd.port());
    settings.main("Servers", "127.0.0.1;LOCALHOST;");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(contexts(find("alice")), std::set<std::string>{"ou=Sales.o=ACME"});
    // Well under the silent server's 20 s search limit, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    close(silent);
}

TEST(tvcLdapSettings, defaultLookupReadsTheUsersSettingsFolder) {
    SlapdServer slapd;
    tvctest::TempDir home;
    tvctest::ScopedEnv env("HOME", home.path().c_str());
    // The folder is written under HOME before the default-constructed tvcLdap reads it.
    LdapSettings(home.path() + "/.tarvex/tvc")
        .main("EnableLDAPContextlessLogin", "1")
        .main("Servers", "127.0.0.1;")
        .server("127.0.0.1", slapd.port());
    tvcLdap ldap;
    EXPECT_EQ(ldap.getSettingsDirectory(), home.path() + "/.tarvex/tvc");
    EXPECT_EQ(contexts(ldap.findContextNameFromObject("alice")), std::set<std::string>{"ou=Sales.o=ACME"});
}

TEST(tvcLdapNames, contextsAndLdapNamesConvert) {
    struct Case {
        const char* context;
        const char* dn;
    };
    // Typeless contexts become ou=… parts with o= for the last; typed or comma-separated names
    // keep their types; an escaped dot becomes a plain dot inside a part, while an escaped comma
    // stays escaped.
    const Case toDn[] = {
        {"Sales.ACME", "ou=Sales,o=ACME"},
        {"Lab.Dev.ACME", "ou=Lab,ou=Dev,o=ACME"},
        {"OU=Sales.O=ACME", "OU=Sales,O=ACME"},
        {"ou=Sales,o=ACME", "ou=Sales,o=ACME"},
        {"R\\.D.ACME", "ou=R.D,o=ACME"},
        {"A\\,B.ACME", "ou=A\\,B,o=ACME"},
        {"ACME", "o=ACME"},
    };
    for (const auto& c : toDn)
        EXPECT_EQ(tvcLdap::dnFromContext(c.context), c.dn) << c.context;

    // The first part (the object itself) is dropped and the rest joined with dots, re-escaping
    // dots; a DN with one part or no parsable parts yields "".
    const Case fromDn[] = {
        {"ou=Sales.o=ACME", "cn=alice,ou=Sales,o=ACME"},
        {"ou=R\\.D.o=ACME", "cn=erin,ou=R.D,o=ACME"},
        {"", "o=ACME"},
        {"", "not a name"},
    };
    for (const auto& c : fromDn)
        EXPECT_EQ(tvcLdap::contextFromDN(c.dn), c.context) << c.dn;
}

} // namespace
