/*
 * Tests tree login, password changes and name handling of QDS::qdsContext against a simulated
 * network whose state lives in a store the tests read and edit. Every check builds fresh contexts
 * through onTree, so each shows that login state is kept in that shared network state and not in
 * the context object, including across processes. Errors are compared as numeric codes taken by
 * codeOf from the thrown exceptions, with BCP connection lists used to check that refused logins
 * leave no connection behind.
 */
#include "../bcp/bcpTestHelpers.h"
#include "BCP.h"
#include "QDS.h"
#include "simnetFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bcptest::codeOf;
using QDS::qdsContext;

const char* const kAlice = "alice.Sales.Acme";

// Each call builds a new context, so a check through it sees only state shared outside any one
// object.
qdsContext onTree(const std::string& tree = "ACME") {
    qdsContext context(qdsContext::CONTENT_MANAGE);
    context.setTree(tree);
    return context;
}

// A second tree whose only server does not answer.
const char* const kTwoTrees = R"JSON({
  "crypt_cost": 1,
  "trees": [
    { "name": "ACME", "objects": [ { "name": "Acme", "class": "Organization" },
        { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] },
    { "name": "FAR", "objects": [ { "name": "Far", "class": "Organization" },
        { "name": "zoe.Far", "class": "User", "password": "zoe-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME" }, { "name": "FARSRV", "tree": "FAR", "reachable": false } ]
})JSON";

TEST(TreeLogin, answersFromTheNetworksState) {
    struct Case {
        const char* name;
        std::function<void(simnet::Store&)> setUp;
        const char* tree;
        const char* user;
        const char* password;
        int code;
        bool loggedIn;
    };
    // Tree names match without regard to case ("acme"), a short name is resolved from the default
    // context, and each refusal returns its own BCP or QDS code.
    const std::vector<Case> cases = {
        {"right password", nullptr, "ACME", kAlice, "alice-pw", 0, true},
        {"name relative to the default context", nullptr, "acme", "alice", "alice-pw", 0, true},
        {"wrong password", nullptr, "ACME", kAlice, "alice", BCP::FAILED_AUTHENTICATION, false},
        {"empty password is no password", nullptr, "ACME", kAlice, "", BCP::FAILED_AUTHENTICATION, false},
        {"unknown user", nullptr, "ACME", "nobody.Sales.Acme", "x", QDS::NO_SUCH_ENTRY, false},
        {"unknown tree", nullptr, "NOSUCH", kAlice, "alice-pw", QDS::TRANSPORT_FAILURE, false},
        {"expired with grace logins", nullptr, "ACME", "bob.Sales.Acme", "bob-pw", BCP::PASSWORD_EXPIRED_GRACE_LOGIN,
         true},
        {"expired, grace logins used up",
         [](simnet::Store& s) { bcptest::setAttribute(s, "bob.Sales.Acme", "Login Grace Remaining", "0"); }, "ACME",
         "bob.Sales.Acme", "bob-pw", BCP::GRACE_LOGINS_EXHAUSTED, false},
        {"expired, no grace logins granted",
         [](simnet::Store& s) {
             // An expiry one second in the past makes alice's password already expired; she has no
             // grace logins, so the login is refused.
             bcptest::setAttribute(s, kAlice, "Password Expiration Time", std::to_string(std::time(nullptr) - 1));
         },
         "ACME", kAlice, "alice-pw", BCP::PASSWORD_EXPIRED, false},
        {"disabled", nullptr, "ACME", "carol.Sales.Acme", "carol-pw", BCP::ACCOUNT_DISABLED, false},
        {"unauthorised station", nullptr, "ACME", "dave.Sales.Acme", "dave-pw", BCP::UNAUTHORIZED_STATION, false},
        {"restricted time",
         [](simnet::Store& s) { bcptest::setAttribute(s, kAlice, "Login Allowed Time", bcptest::windowFromNow(90)); },
         "ACME", kAlice, "alice-pw", BCP::RESTRICTED_LOGIN_TIME, false},
        {"too many connections", [](simnet::Store& s) { bcptest::addForeignConnection(s, "FS1", "erin.Sales.Acme"); },
         "ACME", "erin.Sales.Acme", "erin-pw", BCP::CONNECTION_LIMIT, false},
        {"no server of the tree answers", [](simnet::Store& s) { s.exec("UPDATE servers SET reachable = 0"); }, "ACME",
         kAlice, "alice-pw", BCP::REQUEST_TIMED_OUT, false},
    };
    // A fresh SimNet per case keeps one case's login or edited attribute out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvctest::SimNet net;
        if (c.setUp)
            c.setUp(net.store());
        qdsContext context = onTree(c.tree);
        // Errors are swallowed here so that the login below reports them instead, e.g.
        // TRANSPORT_FAILURE for an unknown tree.
        codeOf([&] { context.SwitchToDefaultContext(); }); // an unknown tree has none; Login says so below
        EXPECT_EQ(codeOf([&] { context.Login(c.user, c.password); }), c.code);
        // A separate context on ACME shows whether the login stands beyond the context that made
        // it.
        EXPECT_EQ(onTree().isLoggedIn(), c.loggedIn);
        // A refused login leaves no trace; one that stands holds one connection through the tree.
        EXPECT_EQ(BCP::getConnectedReferences().size(), c.loggedIn ? 1u : 0u);
        if (c.loggedIn) {
            EXPECT_EQ(BCP::getConnectedReferences().front().getAuthenticationState(), BCP::AUTHENTICATED_BY_TREE);
        }
    }
}

TEST(TreeLogin, isSharedAndReplacedAndEndedByLogout) {
    tvctest::SimNet net;
    // The first login opens the single connection that later logins reuse.
    onTree().Login(kAlice, "alice-pw");
    // A fresh context (as another process would make) sees the login.
    qdsContext other = onTree("acme");
    EXPECT_TRUE(other.isLoggedIn());
    EXPECT_EQ(other.WhoAmI(), kAlice);
    other.setDNModeTypeless(false);
    // With typeless mode off the same identity comes back with CN=/OU=/O= types.
    EXPECT_EQ(other.WhoAmI(), "CN=alice.OU=Sales.O=Acme");
    absTreeList trees = QDS::getConnectedTrees();
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees.front().getTreeName(), "ACME");
    EXPECT_EQ(trees.front().getLoggedName(), kAlice);

    // One identity per tree: a login as admin replaces alice's, on the same connection.
    onTree().Login("admin.Acme", "admin-pw");
    trees = QDS::getConnectedTrees();
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees.front().getLoggedName(), "admin.Acme");
    const BCP::bcpConnectionRefList refs = BCP::getConnectedReferences();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs.front().getAllInfo().getUserName(), "admin.Acme");

    // Logging out ends the tree login; the connections stay until closed.
    onTree().Logout();
    EXPECT_FALSE(onTree().isLoggedIn());
    EXPECT_TRUE(QDS::getConnectedTrees().empty());
    EXPECT_EQ(codeOf([] { onTree().WhoAmI(); }), QDS::NOT_LOGGED_IN);
    EXPECT_EQ(BCP::getConnectedReferences().size(), 1u);
}

TEST(TreeLogin, graceLoginsAreReportedAfterTheLogin) {
    tvctest::SimNet net;
    std::int32_t left = 0;
    onTree().Login(kAlice, "alice-pw");
    // -1 both as result and out value means the login is not in a grace period.
    EXPECT_EQ(onTree().getQDSGraceLogins(left), -1);
    EXPECT_EQ(left, -1);

    EXPECT_EQ(codeOf([] { onTree().Login("bob.Sales.Acme", "bob-pw"); }), BCP::PASSWORD_EXPIRED_GRACE_LOGIN);
    // Each grace login uses one: after the first 1 remains, after the second 0, and the third is
    // refused as exhausted.
    EXPECT_EQ(onTree().getQDSGraceLogins(left), 1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(codeOf([] { onTree().Login("bob.Sales.Acme", "bob-pw"); }), BCP::PASSWORD_EXPIRED_GRACE_LOGIN);
    EXPECT_EQ(onTree().getQDSGraceLogins(left), 0);
    EXPECT_EQ(codeOf([] { onTree().Login("bob.Sales.Acme", "bob-pw"); }), BCP::GRACE_LOGINS_EXHAUSTED);

    onTree().Logout();
    EXPECT_EQ(codeOf([&] { onTree().getQDSGraceLogins(left); }), QDS::NOT_LOGGED_IN);
}

TEST(TreeLogin, aTreeWhoseServersAreSilentTimesOut) {
    tvctest::SimNet net(kTwoTrees);
    // FARSRV is marked unreachable, so FAR times out; ACME must still accept a login, leaving one
    // connected tree.
    EXPECT_EQ(codeOf([] { onTree("FAR").Login("zoe.Far", "zoe-pw"); }), BCP::REQUEST_TIMED_OUT);
    onTree("ACME").Login("alice.Acme", "alice-pw");
    EXPECT_EQ(QDS::getConnectedTrees().size(), 1u);
}

// Reads the stored hash through the user's object id, letting a test see whether a password
// actually changed.
std::string storedHash(simnet::Store& store, const std::string& user) {
    return store.scalar("SELECT hash FROM passwords WHERE object_id = ?1", {bcptest::objectId(store, user)}).text();
}

TEST(PasswordChange, answersWithTheDirectorysCodes) {
    struct Case {
        const char* name;
        const char* user;
        const char* oldPassword;
        const char* newPassword;
        int code;
    };
    // "frank-old" is assumed to be in frank's history; the current password also counts as used,
    // and the empty password is too short where one is required.
    const Case cases[] = {
        {"wrong old password", "frank.Sales.Acme", "frank", "brand-new", BCP::FAILED_AUTHENTICATION},
        {"too short", "frank.Sales.Acme", "frank-pw", "short", QDS::PASSWORD_TOO_SHORT},
        {"used before", "frank.Sales.Acme", "frank-pw", "frank-old", QDS::PASSWORD_NOT_UNIQUE},
        {"the current one", "frank.Sales.Acme", "frank-pw", "frank-pw", QDS::PASSWORD_NOT_UNIQUE},
        {"unknown user", "nobody.Sales.Acme", "x", "brand-new", QDS::NO_SUCH_ENTRY},
        {"empty new password where one is required", kAlice, "alice-pw", "", QDS::PASSWORD_TOO_SHORT},
        {"accepted", "frank.Sales.Acme", "frank-pw", "brand-new", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvctest::SimNet net;
        const std::string hashBefore = storedHash(net.store(), c.user);
        EXPECT_EQ(codeOf([&] { onTree().ChangePassword(c.user, c.oldPassword, c.newPassword, 0); }), c.code);
        // Only an accepted change changes the password, and then the new one logs in.
        EXPECT_EQ(storedHash(net.store(), c.user) != hashBefore, c.code == 0);
        if (c.code == 0) {
            EXPECT_EQ(codeOf([&] { onTree().Login(c.user, c.newPassword); }), 0);
        }
    }

    // A new network gives alice back her default attributes before the change is forbidden for
    // her.
    tvctest::SimNet net;
    bcptest::setAttribute(net.store(), kAlice, "Password Allow Change", "0");
    EXPECT_EQ(codeOf([] { onTree().ChangePassword(kAlice, "alice-pw", "another-pw", 0); }),
              QDS::PASSWORD_CHANGE_NOT_ALLOWED);
}

TEST(PasswordChange, renewsAnExpiredPasswordAndItsGraceLogins) {
    tvctest::SimNet net;
    // The interval is 3600 s, so a renewed password must expire roughly an hour from now.
    bcptest::setAttribute(net.store(), "bob.Sales.Acme", "Password Expiration Interval", "3600");
    onTree().ChangePassword("bob.Sales.Acme", "bob-pw", "bob-new-pw", 0);
    EXPECT_EQ(codeOf([] { onTree().Login("bob.Sales.Acme", "bob-pw"); }), BCP::FAILED_AUTHENTICATION);
    EXPECT_EQ(codeOf([] { onTree().Login("bob.Sales.Acme", "bob-new-pw"); }), 0);
    // Changing the password refills the grace logins to 6.
    EXPECT_EQ(bcptest::attribute(net.store(), "bob.Sales.Acme", "Login Grace Remaining"), "6");
    const long expires = std::stol(bcptest::attribute(net.store(), "bob.Sales.Acme", "Password Expiration Time"));
    // 3500 instead of 3600 leaves 100 s of slack for time passing during the test.
    EXPECT_GT(expires, std::time(nullptr) + 3500);
    // The old password went into the history, so it cannot come back where uniqueness counts.
    EXPECT_EQ(net.store()
                  .scalar("SELECT count(*) FROM password_history WHERE object_id = ?1",
                          {bcptest::objectId(net.store(), "bob.Sales.Acme")})
                  .integer(),
              1);
    // Nothing stores the clear text.
    EXPECT_EQ(net.store().scalar("SELECT count(*) FROM passwords WHERE hash LIKE '%bob-new-pw%'").integer(), 0);
}

// A user may have no password where none is required. Such an account logs in with the empty
// password, and only with it; an account with a password never does; a user who empties
// their own password (where none is required) logs in with the empty one from then on.
TEST(PasswordChange, anAccountWithoutAPasswordLogsInWithTheEmptyOneOnly) {
    // nopw has no password at all, optional has one although none is required, alice needs one.
    tvctest::SimNet net(R"JSON({
      "crypt_cost": 1,
      "trees": [ { "name": "ACME", "objects": [ { "name": "Acme", "class": "Organization" },
          { "name": "nopw.Acme", "class": "User", "password_required": false },
          { "name": "optional.Acme", "class": "User", "password": "optional-pw", "password_required": false },
          { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] } ],
      "servers": [ { "name": "FS1", "tree": "ACME" } ]
    })JSON");
    const auto treeLogin = [](const std::string& user, const std::string& password) {
        return codeOf([&] { onTree().Login(user, password); });
    };
    const auto serverLogin = [](const std::string& user, const std::string& password) {
        // The tree login is ended first so that only the file-server login below decides the
        // result.
        onTree().Logout();
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        return codeOf([&] { connection.LoginToFileServer(user, password); });
    };
    const auto change = [](const std::string& user, const std::string& oldPassword, const std::string& newPassword) {
        return codeOf([&] { onTree().ChangePassword(user, oldPassword, newPassword, 0); });
    };
    struct Case {
        const char* name;
        std::function<int()> call;
        int code;
    };
    // The cases run in order on one network and depend on each other: optional's password is
    // emptied before its later logins, and nopw gets a password before the last two.
    const std::vector<Case> cases = {
        {"tree login without a password", [&] { return treeLogin("nopw.Acme", ""); }, 0},
        {"tree login giving one where there is none", [&] { return treeLogin("nopw.Acme", "x"); },
         BCP::FAILED_AUTHENTICATION},
        {"tree login giving none where there is one", [&] { return treeLogin("alice.Acme", ""); },
         BCP::FAILED_AUTHENTICATION},
        {"server login without a password", [&] { return serverLogin("nopw.Acme", ""); }, 0},
        {"server login giving one where there is none", [&] { return serverLogin("nopw.Acme", "x"); },
         BCP::FAILED_AUTHENTICATION},
        {"server login giving none where there is one", [&] { return serverLogin("optional.Acme", ""); },
         BCP::FAILED_AUTHENTICATION},
        {"emptying a password where none is required", [&] { return change("optional.Acme", "optional-pw", ""); }, 0},
        {"then the empty one logs in", [&] { return treeLogin("optional.Acme", ""); }, 0},
        {"and the old one no longer", [&] { return treeLogin("optional.Acme", "optional-pw"); },
         BCP::FAILED_AUTHENTICATION},
        {"a server login without it", [&] { return serverLogin("optional.Acme", ""); }, 0},
        {"giving a password to an account without one", [&] { return change("nopw.Acme", "", "nopw-new"); }, 0},
        {"then the empty one no longer logs in", [&] { return treeLogin("nopw.Acme", ""); },
         BCP::FAILED_AUTHENTICATION},
        {"and the new one does", [&] { return treeLogin("nopw.Acme", "nopw-new"); }, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.code) << c.name;
    }
}

TEST(Names, resolveCanonicalizeAndRead) {
    tvctest::SimNet net;
    qdsContext context = onTree("acme");
    // No default context has been chosen yet, so the short name "alice" cannot be resolved.
    EXPECT_EQ(codeOf([&] { context.resolveName("alice"); }), QDS::NO_SUCH_ENTRY);
    context.SwitchToDefaultContext();
    EXPECT_EQ(context.getNameContext(), "Sales.Acme");
    EXPECT_EQ(context.resolveName("alice"), context.resolveName(".CN=alice.OU=Sales.O=Acme"));

    // Canonical names take the spelling stored in the directory, drop types and outer dots, and
    // resolve short names; a name not in the directory only loses its types.
    const std::pair<const char*, const char*> canonical[] = {
        {"CN=ALICE.OU=sales.O=acme", "alice.Sales.Acme"},
        {".alice.sales.acme.", "alice.Sales.Acme"},
        {"alice", "alice.Sales.Acme"},
        {"CN=ghost.O=Nowhere", "ghost.Nowhere"},
    };
    for (const auto& c : canonical)
        EXPECT_EQ(context.CanonicalizeName(c.first), c.second) << c.first;
    EXPECT_EQ(context.AbbreviateName("alice.sales.acme"), "alice");
    // admin.Acme is outside the current context Sales.Acme, so it is not shortened.
    EXPECT_EQ(context.AbbreviateName("admin.Acme"), "admin.Acme");

    EXPECT_EQ(context.ReadObjectInfo(kAlice).getBaseClass(), "User");
    EXPECT_EQ(context.ReadObjectInfo("Team").getBaseClass(), "Group");
    const absQDSObject sales = context.ReadObjectInfo("Sales.Acme");
    EXPECT_EQ(sales.getBaseClass(), "Organizational Unit");
    EXPECT_EQ(sales.getSubordinateCount(), 7);

    std::vector<std::string> top;
    // Listing below [Root] with an empty class filter returns the top objects; the "Group" filter
    // keeps one of Sales' seven subordinates.
    for (const absQDSObject& object : context.obtainSubordinates(absQDSObject("[Root]", ""), ""))
        top.push_back(object.getName());
    EXPECT_EQ(top, std::vector<std::string>{"Acme"});
    EXPECT_EQ(context.obtainSubordinates(sales, "Group").size(), 1u);

    // The flags are saved first and restored at the end so the write of 23 does not outlive the
    // test.
    std::uint32_t flags = 0;
    context.getContext(qdsContext::DCK_FLAGS, &flags);
    const std::uint32_t typed = 23;
    context.setContext(qdsContext::DCK_FLAGS, &typed);
    std::uint32_t read = 0;
    context.getContext(qdsContext::DCK_FLAGS, &read);
    EXPECT_EQ(read, 23u);
    context.setContext(qdsContext::DCK_FLAGS, &flags);
}

TEST(Names, theServerContextComesFromTheServerElseItsTree) {
    tvctest::SimNet net;
    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    qdsContext context = onTree();
    // The server's own default context is used, and shown with types when typeless mode is off.
    EXPECT_EQ(context.getServerContext(&connection), "Sales.Acme");
    context.setDNModeTypeless(false);
    EXPECT_EQ(context.getServerContext(&connection), "OU=Sales.O=Acme");
    // With the server's default emptied, the tree's default context is used instead.
    net.store().exec("UPDATE servers SET default_context = ''");
    net.store().exec("UPDATE trees SET default_context = 'Acme'");
    context.setDNModeTypeless(true);
    EXPECT_EQ(context.getServerContext(&connection), "Acme");
    // A connection that was never opened is refused with INVALID_CONNECTION.
    BCP::bcpConnection2 closed(0, 0);
    EXPECT_EQ(codeOf([&] { context.getServerContext(&closed); }), BCP::INVALID_CONNECTION);
}

TEST(TreeLogin, aLoginMadeInAnotherProcessIsSeenHere) {
    tvctest::SimNet net;
    // inChild runs the lambda in another process; a result of 0 means the login there succeeded.
    ASSERT_EQ(bcptest::inChild([] {
                  onTree().Login(kAlice, "alice-pw");
                  return 0;
              }),
              0);
    EXPECT_TRUE(onTree().isLoggedIn());
    EXPECT_EQ(onTree().WhoAmI(), kAlice);
    // A logout in another process ends the login seen here as well.
    ASSERT_EQ(bcptest::inChild([] {
                  onTree().Logout();
                  return 0;
              }),
              0);
    EXPECT_FALSE(onTree().isLoggedIn());
}

} // namespace
