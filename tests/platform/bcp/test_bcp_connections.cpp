/*
 * Tests how connections to the simulated network are opened, logged in, listed and closed, and how
 * a call that checks and then changes the network behaves when another process changes it
 * concurrently. Each test or case builds its own tvctest::SimNet, so its store starts from the
 * seeded tree ACME with servers FS1 and FS2. Connections are made through bcpConnection2 and are
 * then observed through BCP connection references and direct queries on the store's tables. The
 * concurrency tests fork child processes and use pipes and busy-wait hooks (tvcSetBusyHook) to
 * know for certain that one process is waiting for the write lock while another holds it, before
 * letting the holder commit.
 */
#include "BCP.h"
#include "QDS.h"
#include "bcpMessanger2.h"
#include "bcpTestHelpers.h"
#include "qdsContext.h"
#include "simnetFixture.h"
#include "simnetPassword.h"
#include "stoppedProcess.h"
#include "tvcBusyWait.h"
#include "tvcDirectory.h"
#include "tvcFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using BCP::bcpConnection2;
using bcptest::codeOf;

// The main user of the tests, given by full dotted name. objectId and attribute look it up by
// exactly this spelling in the objects table.
const char* const kAlice = "alice.Sales.Acme";

// Returns the first state that is not NOT_AUTHENTICATED among the listed references of the server,
// so an unauthenticated connection listed beside an authenticated one does not hide it. It gives
// NOT_AUTHENTICATED when the server has no such reference. The name is compared exactly, so
// callers pass the stored spelling "FS1".
BCP::AUTHENTICATION_STATE stateOf(const std::string& server) {
    for (const BCP::bcpConnectionRef& ref : BCP::getConnectedReferences())
        if (ref.getServerName() == server && ref.getAuthenticationState() != BCP::NOT_AUTHENTICATED)
            return ref.getAuthenticationState();
    return BCP::NOT_AUTHENTICATED;
}

// The context is a local and is gone on return, yet later checks still find an
// AUTHENTICATED_BY_TREE reference, so the tree login outlives the object that made it.
void treeLogin(const std::string& user, const std::string& password) {
    QDS::qdsContext context(0);
    context.setTree("ACME");
    context.Login(user, password);
}

// Server and tree names are matched regardless of case ("fs1" gives "FS1"), and a tree name leads
// to one of its servers that answers.
TEST(Connections, openByServerOrTreeNameAndRefuseWhatDoesNotAnswer) {
    tvctest::SimNet net;
    bcpConnection2 byServer(0, 0);
    byServer.OpenConnByName("fs1", 0x8000, 8, 0x8000);
    EXPECT_EQ(byServer.getServerName(), "FS1");
    EXPECT_EQ(byServer.getTree(), "ACME");
    EXPECT_EQ(byServer.getAddress().getIPAddress(), "10.1.0.1");
    EXPECT_EQ(byServer.getAuthenticationState(), BCP::NOT_AUTHENTICATED);
    EXPECT_EQ(byServer.getVolumeName(1), "DATA");
    // A volume number with no volume gives an empty name rather than an error.
    EXPECT_EQ(byServer.getVolumeName(7), "");

    // FS2 of the same tree does not answer, so the tree leads to FS1.
    bcpConnection2 byTree(0, 0);
    byTree.OpenConnByName("acme", 0x8000, 8, 0x8000);
    EXPECT_EQ(byTree.getServerName(), "FS1");

    // An unreachable server, an unknown name and an empty name are all refused alike. The failed
    // object stays unconnected, and any later query on it throws INVALID_CONNECTION.
    for (const char* name : {"FS2", "NOSUCH", ""}) {
        bcpConnection2 connection(0, 0);
        EXPECT_EQ(codeOf([&] { connection.OpenConnByName(name, 0x8000, 8, 0x8000); }), BCP::NO_SUCH_SERVER) << name;
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_EQ(codeOf([&] { connection.getTree(); }), BCP::INVALID_CONNECTION);
    }
}

// An unauthenticated connection ends with its bcpConnection2 object, while a logged-in one stays
// listed after its object is destroyed.
TEST(Connections, anUnusedConnectionGoesWithItsObjectAnAuthenticatedOneStays) {
    tvctest::SimNet net;
    {
        bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        // The list is process-wide, so exactly one entry here means a single fresh connection.
        EXPECT_EQ(BCP::getConnectedReferences().size(), 1u);
    }
    // The destructor removed the unauthenticated connection.
    EXPECT_TRUE(BCP::getConnectedReferences().empty());

    std::uint32_t reference = 0;
    {
        bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        connection.LoginToFileServer(kAlice, "alice-pw");
        // The reference is read while the object is alive and is later compared with the one that
        // remains listed.
        reference = connection.getConnRef();
    }
    const BCP::bcpConnectionRefList refs = BCP::getConnectedReferences();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs.front().getReference(), reference);
    EXPECT_EQ(refs.front().getAuthenticationState(), BCP::AUTHENTICATED_TO_SERVER);
    // The first connection was dropped, so the number 1 is given again to this one.
    EXPECT_EQ(refs.front().getConnectionNumber(), 1);
    // The check is case-insensitive, and it is false for a reachable server without a login (FS2)
    // and for an unknown name.
    EXPECT_TRUE(BCP::isServerAuthenticated("fs1"));
    EXPECT_FALSE(BCP::isServerAuthenticated("FS2"));
    EXPECT_FALSE(BCP::isServerAuthenticated("NOSUCH"));

    // Opening the server again attaches to the authenticated connection.
    bcpConnection2 again(0, 0);
    again.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    EXPECT_EQ(again.getConnRef(), reference);
    // Closing an object that attached to the logged-in connection does not end that connection, as
    // the open by reference below shows.
    again.Close();
    bcpConnection2 byRef(0, 0);
    byRef.OpenConnByRef(reference, 2);
    EXPECT_EQ(byRef.getServerName(), "FS1");
    // A reference that is not among the connected ones is refused, here on a temporary object.
    EXPECT_EQ(codeOf([&] { bcpConnection2(0, 0).OpenConnByRef(reference + 100, 2); }), BCP::INVALID_CONNECTION);
}

// A program that opens the server while another one logs in to it, and finds the network's
// write lock taken by that login, attaches to the login's connection once the lock is free:
// it makes no second, unauthenticated connection of the user's.
TEST(Connections, openingWhileAnotherProcessLogsInAttachesToItsConnection) {
    // `go` releases the child once the parent holds the lock with its login made. `waiting`
    // carries the child's report that its open is waiting for that lock.
    tvctest::SimNet net;
    int go[2];
    int waiting[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(waiting), 0);
    // Tells the test once the open waits for the lock, and goes on waiting.
    struct TellOnce : tvcBusyHook {
        int fd = -1;
        bool waiting(std::chrono::milliseconds) override {
            if (fd >= 0 && ::write(fd, "w", 1) == 1)
                fd = -1;
            return true;
        }
        void waited() override {}
    };
    // The child is forked before the parent opens its session, so each process has its own
    // session.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 1;
        try {
            char byte = 0;
            TellOnce hook;
            hook.fd = waiting[1];
            // The child blocks here until the parent is inside its transaction. The hook is
            // therefore installed only for an open that must meet the held lock.
            if (::read(go[0], &byte, 1) == 1) {
                tvcSetBusyHook(&hook);
                bcpConnection2 connection(0, 0);
                connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
                // Exit 0 means the open ended on an authenticated connection. 3 means it got an
                // unauthenticated one, 2 means it threw, and 1 means the go byte never came.
                status = connection.getAuthenticationState() == BCP::AUTHENTICATED_TO_SERVER ? 0 : 3;
                tvcSetBusyHook(nullptr);
            }
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    bool childWaited = false;
    {
        // The transaction holds the network's write lock for its whole lambda, so the login's
        // changes are not committed while the child is released.
        BCP::bcpNetwork::Session session;
        bcpConnection2 login(0, 0);
        BCP::bcpNetwork::store().transaction([&] {
            login.OpenConnByName("FS1", 0x8000, 8, 0x8000);
            login.LoginToFileServer(kAlice, "alice-pw");
            // The child is told to go only after the login is made inside the transaction.
            ASSERT_EQ(::write(go[1], "g", 1), 1);
            pollfd told{waiting[0], POLLIN, 0};
            // Waits up to 10 s for the child's byte. The lock stays held until then, and the login
            // commits when the lambda returns. A timeout leaves childWaited false.
            childWaited = ::poll(&told, 1, 10000) == 1;
        });
        int status = 0;
        // The parent reaps the child only after its own transaction has committed, which is when
        // the child's open can finish.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(childWaited) << "the other open never waited for the login's lock";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the other open got no authenticated connection, status " << status;
        // A single local connection row shows that the child attached to the login's connection
        // rather than adding its own.
        EXPECT_EQ(net.store().scalar("SELECT count(*) FROM connections WHERE local = 1").integer(), 1);
        const BCP::bcpConnectionRefList refs = BCP::getConnectedReferences();
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(refs.front().getReference(), login.getConnRef());
    }
    for (const int fd : {go[0], go[1], waiting[0], waiting[1]})
        ::close(fd);
}

// Every way a server login can end, each from a state of the network.
TEST(Connections, serverLoginAnswersFromTheNetworksState) {
    // setUp runs on the store after the connection is opened and before the login, so it changes
    // what the login meets and not the open. code is the low 16 bits, with 0 for a plain return.
    struct Case {
        const char* name;
        std::function<void(simnet::Store&)> setUp;
        const char* user;
        const char* password;
        int code;
        BCP::AUTHENTICATION_STATE state; // of FS1 afterwards
    };
    // `later` starts two hours ahead, so now is outside it, and `now` began 30 minutes ago and
    // lasts an hour. At 23:50, for example, later is (1430+120)%1440 = 110, giving "01:50-02:50",
    // and now is 1400, giving "23:20-00:20".
    const std::string later = bcptest::windowFromNow(120);
    const std::string now = bcptest::windowFromNow(-30);
    const std::vector<Case> cases = {
        {"right password", nullptr, kAlice, "alice-pw", 0, BCP::AUTHENTICATED_TO_SERVER},
        {"relative name in the server's context", nullptr, "alice", "alice-pw", 0, BCP::AUTHENTICATED_TO_SERVER},
        {"typed name", nullptr, "CN=alice.OU=Sales.O=Acme", "alice-pw", 0, BCP::AUTHENTICATED_TO_SERVER},
        {"wrong password", nullptr, kAlice, "Alice-pw", BCP::FAILED_AUTHENTICATION, BCP::NOT_AUTHENTICATED},
        {"unknown user", nullptr, "mallory.Sales.Acme", "x", BCP::NO_SUCH_OBJECT, BCP::NOT_AUTHENTICATED},
        {"a group is no user", nullptr, "Team.Sales.Acme", "x", BCP::NO_SUCH_OBJECT, BCP::NOT_AUTHENTICATED},
        {"expired with grace logins", nullptr, "bob.Sales.Acme", "bob-pw", BCP::PASSWORD_EXPIRED_GRACE_LOGIN,
         BCP::AUTHENTICATED_TO_SERVER},
        {"expired, grace logins used up",
         [](simnet::Store& s) { bcptest::setAttribute(s, "bob.Sales.Acme", "Login Grace Remaining", "0"); },
         "bob.Sales.Acme", "bob-pw", BCP::GRACE_LOGINS_EXHAUSTED, BCP::NOT_AUTHENTICATED},
        {"expired, no grace logins granted",
         [](simnet::Store& s) {
             // The expiration times are seconds since the epoch written as text, here 10 s in the
             // past.
             bcptest::setAttribute(s, kAlice, "Password Expiration Time", std::to_string(std::time(nullptr) - 10));
         },
         kAlice, "alice-pw", BCP::PASSWORD_EXPIRED, BCP::NOT_AUTHENTICATED},
        {"expires later",
         [](simnet::Store& s) {
             // One hour ahead, so the password is still valid and the login succeeds.
             bcptest::setAttribute(s, kAlice, "Password Expiration Time", std::to_string(std::time(nullptr) + 3600));
         },
         kAlice, "alice-pw", 0, BCP::AUTHENTICATED_TO_SERVER},
        {"disabled account", nullptr, "carol.Sales.Acme", "carol-pw", BCP::ACCOUNT_DISABLED, BCP::NOT_AUTHENTICATED},
        {"expired account",
         [](simnet::Store& s) {
             // A past login expiration is reported with the same code as a disabled account.
             bcptest::setAttribute(s, kAlice, "Login Expiration Time", std::to_string(std::time(nullptr) - 10));
         },
         kAlice, "alice-pw", BCP::ACCOUNT_DISABLED, BCP::NOT_AUTHENTICATED},
        {"unauthorised station", nullptr, "dave.Sales.Acme", "dave-pw", BCP::UNAUTHORIZED_STATION,
         BCP::NOT_AUTHENTICATED},
        {"authorised station", [](simnet::Store& s) { s.setSetting("station_address", "10.9.9.9"); }, "dave.Sales.Acme",
         "dave-pw", 0, BCP::AUTHENTICATED_TO_SERVER},
        {"outside the login hours",
         [&](simnet::Store& s) { bcptest::setAttribute(s, kAlice, "Login Allowed Time", later); }, kAlice, "alice-pw",
         BCP::RESTRICTED_LOGIN_TIME, BCP::NOT_AUTHENTICATED},
        {"inside the login hours",
         [&](simnet::Store& s) { bcptest::setAttribute(s, kAlice, "Login Allowed Time", now); }, kAlice, "alice-pw", 0,
         BCP::AUTHENTICATED_TO_SERVER},
        {"too many connections", [](simnet::Store& s) { bcptest::addForeignConnection(s, "FS1", "erin.Sales.Acme"); },
         "erin.Sales.Acme", "erin-pw", BCP::CONNECTION_LIMIT, BCP::NOT_AUTHENTICATED},
        {"one connection allowed", nullptr, "erin.Sales.Acme", "erin-pw", 0, BCP::AUTHENTICATED_TO_SERVER},
        {"empty password without a tree login", nullptr, kAlice, "", BCP::FAILED_AUTHENTICATION,
         BCP::NOT_AUTHENTICATED},
        {"empty password with the user's tree login", [](simnet::Store&) { treeLogin(kAlice, "alice-pw"); }, kAlice, "",
         0, BCP::AUTHENTICATED_BY_TREE},
        {"empty password with another user's tree login", [](simnet::Store&) { treeLogin("admin.Acme", "admin-pw"); },
         kAlice, "", BCP::FAILED_AUTHENTICATION, BCP::AUTHENTICATED_BY_TREE /* admin's tree connection */},
        {"password of a user holding the tree login", [](simnet::Store&) { treeLogin(kAlice, "alice-pw"); }, kAlice,
         "alice-pw", 0, BCP::AUTHENTICATED_BY_TREE},
        {"server gone silent", [](simnet::Store& s) { s.exec("UPDATE servers SET reachable = 0 WHERE name = 'FS1'"); },
         kAlice, "alice-pw", BCP::REQUEST_TIMED_OUT, BCP::NOT_AUTHENTICATED},
    };
    // Each case gets a fresh SimNet, so one case's setUp, tree logins and grace counts do not
    // reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvctest::SimNet net;
        bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        if (c.setUp)
            c.setUp(net.store());
        // The code is compared only after the low-16-bit mask in codeOf.
        EXPECT_EQ(codeOf([&] { connection.LoginToFileServer(c.user, c.password); }), c.code);
        // For the case of another user's tree login, the expected AUTHENTICATED_BY_TREE is admin's
        // tree connection to FS1, found by stateOf, not alice's.
        EXPECT_EQ(stateOf("FS1"), c.state);
    }
}

// The same net is kept across the loop, so each login with the right expired password uses one
// grace login. From the seeded count, the first login leaves "1" and the second leaves "0".
TEST(Connections, aGraceLoginIsCountedDown) {
    tvctest::SimNet net;
    for (const char* left : {"1", "0"}) {
        bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        EXPECT_EQ(codeOf([&] { connection.LoginToFileServer("bob.Sales.Acme", "bob-pw"); }),
                  BCP::PASSWORD_EXPIRED_GRACE_LOGIN);
        EXPECT_EQ(bcptest::attribute(net.store(), "bob.Sales.Acme", "Login Grace Remaining"), left);
    }
    // A third connection, opened when no grace login is left.
    bcpConnection2 connection(0, 0);
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    // A wrong password uses no grace login; the right one finds none left.
    EXPECT_EQ(codeOf([&] { connection.LoginToFileServer("bob.Sales.Acme", "nope"); }), BCP::FAILED_AUTHENTICATION);
    // The wrong password above was reported as FAILED_AUTHENTICATION even with no grace login
    // left, so the password is checked before the grace count.
    EXPECT_EQ(codeOf([&] { connection.LoginToFileServer("bob.Sales.Acme", "bob-pw"); }), BCP::GRACE_LOGINS_EXHAUSTED);
}

// Logout, unlicensing and closing are separate steps. Logging out keeps the connection open and
// licensed, UnlicenseConn clears only the licence flag, and SysCloseConnRef ends it.
TEST(Connections, logoutUnlicenseAndCloseEndAConnection) {
    tvctest::SimNet net;
    bcpConnection2 connection(0, 0);
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    connection.LoginToFileServer(kAlice, "alice-pw");
    EXPECT_TRUE(connection.getAllInfo().isLicensed());
    connection.LogoutFromFileServer();
    EXPECT_EQ(connection.getAuthenticationState(), BCP::NOT_AUTHENTICATED);
    EXPECT_FALSE(BCP::isServerAuthenticated("FS1"));
    connection.UnlicenseConn();
    EXPECT_FALSE(connection.getAllInfo().isLicensed());

    // The reference is built from the connection's own reference number, and closing through it
    // ends the connection even though the bcpConnection2 object is still alive.
    BCP::bcpConnectionRef ref(connection.getReference());
    EXPECT_EQ(ref.getServerName(), "FS1");
    ref.SysCloseConnRef();
    // After the close, any use through the old object or a new reference throws
    // INVALID_CONNECTION, and so does a second close.
    EXPECT_TRUE(BCP::getConnectedReferences().empty());
    EXPECT_EQ(codeOf([&] { BCP::bcpConnectionRef(connection.getReference()).getAuthenticationState(); }),
              BCP::INVALID_CONNECTION);
    EXPECT_EQ(codeOf([&] { connection.LoginToFileServer(kAlice, "alice-pw"); }), BCP::INVALID_CONNECTION);
    EXPECT_EQ(codeOf([&] { ref.SysCloseConnRef(); }), BCP::INVALID_CONNECTION);
}

// A tree login leaves exactly one reference, and that reference carries the tree, its logged-in
// name and the user in its info.
TEST(Connections, referencesOfATreeCarryTheTreeAndItsLogin) {
    tvctest::SimNet net;
    treeLogin(kAlice, "alice-pw");
    const BCP::bcpConnectionRefList all = BCP::getConnectedReferences();
    ASSERT_EQ(all.size(), 1u);
    const BCP::bcpConnectionRef& ref = all.front();
    EXPECT_EQ(ref.getAuthenticationState(), BCP::AUTHENTICATED_BY_TREE);
    EXPECT_EQ(ref.getTreeName(), "ACME");
    EXPECT_EQ(ref.getTreeObject().getLoggedName(), kAlice);
    EXPECT_EQ(ref.getAllInfo().getUserName(), kAlice);
    // Filtering by tree ignores case, and an unknown tree gives an empty list.
    EXPECT_EQ(BCP::getConnectedReferences(absTree("acme")).size(), 1u);
    EXPECT_TRUE(BCP::getConnectedReferences(absTree("OTHER")).empty());
}

// ResolveTree accepts the tree name in any case or the name of any of its servers, including FS2,
// which does not answer, and overwrites the string with the stored tree name.
TEST(Connections, resolveTreeGivesTheStoredSpelling) {
    tvctest::SimNet net;
    for (const char* typed : {"acme", "ACME", "fs1", "Fs2"}) {
        std::string tree = typed;
        BCP::ResolveTree(&tree);
        EXPECT_EQ(tree, "ACME") << typed;
    }
    std::string unknown = "NOSUCH";
    // A failed resolve leaves the caller's string as it was.
    EXPECT_EQ(codeOf([&] { BCP::ResolveTree(&unknown); }), BCP::NO_SUCH_SERVER);
    EXPECT_EQ(unknown, "NOSUCH");
    // The same exception is caught here as bcpConnection2::Exception and in codeOf as
    // bcpException.
    try {
        BCP::ResolveTree(&unknown);
        FAIL();
    } catch (const BCP::bcpConnection2::Exception&) {
        // the type the callers catch
    }
}

// addFault makes only the next call of the named operation throw the given code. The call after it
// runs normally.
TEST(Connections, anInjectedFailureHitsOneCallAndARemarkComesAfterTheWork) {
    tvctest::SimNet net;
    // The injected code comes back unchanged through codeOf's mask.
    net.store().addFault("ResolveTree", 0x8801);
    std::string tree = "acme";
    EXPECT_EQ(codeOf([&] { BCP::ResolveTree(&tree); }), 0x8801);
    EXPECT_EQ(codeOf([&] { BCP::ResolveTree(&tree); }), 0);

    bcpConnection2 connection(0, 0);
    connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    net.store().addFault("LoginToFileServer", BCP::REQUEST_TIMED_OUT);
    EXPECT_EQ(codeOf([&] { connection.LoginToFileServer(kAlice, "alice-pw"); }), BCP::REQUEST_TIMED_OUT);
    // An injected timeout leaves the server without a login.
    EXPECT_FALSE(BCP::isServerAuthenticated("FS1"));
    net.store().addFault("LoginToFileServer", BCP::SUCCESS_WITH_REMARK);
    // An injected SUCCESS_WITH_REMARK is thrown, yet the login has been made, as the next check
    // shows.
    EXPECT_EQ(codeOf([&] { connection.LoginToFileServer(kAlice, "alice-pw"); }), BCP::SUCCESS_WITH_REMARK);
    EXPECT_TRUE(BCP::isServerAuthenticated("FS1"));
}

// The child's login and tree login are made in the shared store, and the parent, which made
// neither, sees them after the child exits.
TEST(Connections, aLoginInOneProcessIsSeenByAnother) {
    tvctest::SimNet net;
    EXPECT_FALSE(BCP::isServerAuthenticated("FS1"));
    // The connection is destroyed when the lambda returns, but its login keeps it listed, as in
    // the earlier lifetime test.
    const int status = bcptest::inChild([] {
        bcpConnection2 connection(0, 0);
        connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        connection.LoginToFileServer(kAlice, "alice-pw");
        treeLogin(kAlice, "alice-pw");
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(BCP::isServerAuthenticated("FS1"));
    // The tree login is seen from the parent too, with alice as the logged-in name.
    const absTreeList trees = QDS::getConnectedTrees();
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees.front().getLoggedName(), kAlice);
    // The child's server login became the tree's connection when it logged in to the tree.
    ASSERT_EQ(BCP::getConnectedReferences().size(), 1u);
    EXPECT_EQ(stateOf("FS1"), BCP::AUTHENTICATED_BY_TREE);
}

// A program of a user who is connected already lists a folder's deleted files with their
// owners' names (the purge and salvage programs' way: the connection opened by name, the
// directory's listing, each owner's name by the connection's authentication) while another
// process holds the network's write lock: every step is a read, so none waits for the lock.
TEST(Connections, openingAnExistingConnectionAndListingDeletedFilesGoOnWhileAnotherProcessWrites) {
    // treeLogin adds alice's tree login after her server login, which changes how the connection
    // is authenticated and so which call maps an owner ID to a name.
    struct Case {
        const char* name;
        bool treeLogin;
        BCP::AUTHENTICATION_STATE state;
    };
    for (const Case& c : {Case{"logged in to the server", false, BCP::AUTHENTICATED_TO_SERVER},
                          Case{"logged in to the tree", true, BCP::AUTHENTICATED_BY_TREE}}) {
        SCOPED_TRACE(c.name);
        tvctest::SimNet net;
        // Every deleted file is given alice as owner, so the one listed line must contain her
        // name.
        net.store().exec("UPDATE deleted_files SET owner_id = ?1", {bcptest::objectId(net.store(), kAlice)});
        bcpConnection2 login(0, 0);
        login.OpenConnByName("FS1", 0x8000, 8, 0x8000);
        login.LoginToFileServer(kAlice, "alice-pw");
        if (c.treeLogin)
            treeLogin(kAlice, "alice-pw");

        // Another holder keeps the database's write lock for the whole block. Any step that tried
        // to wait for the lock would be counted in hook.told and give up at once.
        tvctest::LockHolder holder(net.databasePath(), tvctest::LockHolder::WriteLock);
        tvctest::GiveUpAtOnce hook;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> listed;
        const int code = codeOf([&] {
            EXPECT_TRUE(BCP::isServerAuthenticated("FS1"));
            bcpConnection2 connection(0, 0);
            connection.OpenConnByName("FS1", 0x8000, 8, 0x8000);
            // The open attaches to the login's connection instead of creating one, which would
            // need a write.
            EXPECT_EQ(connection.getConnRef(), login.getConnRef());
            BFS::tvcDirectory directory(&connection);
            directory.AllocateTemporary("DATA:sales", 0);
            ASSERT_EQ(connection.getAuthenticationState(), c.state);
            QDS::qdsContext context(0);
            context.setTree(connection.getTree());
            // An owner's name comes from the server connection when it is server-authenticated,
            // and otherwise from the tree context with the connection's handle.
            for (const BFS::tvcDeletedInfo& file : directory.getDeletedFiles(false))
                listed.push_back(file.getFileName() + " " +
                                 (c.state == BCP::AUTHENTICATED_TO_SERVER
                                      ? connection.GetObjectName(file.getOwnerID())
                                      : context.MapIDToName(connection.getConnHandle(), file.getOwnerID())));
            directory.Deallocate();
        });
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(hook.told, 0) << "a step waited for the write lock";
        // Besides the hook's count, the whole sequence must finish in under two seconds.
        EXPECT_LT(took, std::chrono::seconds(2));
        ASSERT_EQ(listed.size(), 1u);
        // rfind with position 0 is a starts-with test on "old.txt ".
        EXPECT_EQ(listed.front().rfind("old.txt ", 0), 0u) << listed.front();
        EXPECT_NE(listed.front().find("alice"), std::string::npos) << listed.front();
    }
}

// alice's connection to FS1, logged in.
struct AliceOnFs1 : bcpConnection2 {
    // A failure to open or to log in propagates out of the constructor.
    AliceOnFs1() : bcpConnection2(0, 0) {
        OpenConnByName("FS1", 0x8000, 8, 0x8000);
        LoginToFileServer(kAlice, "alice-pw");
    }
};

// Reads through the attribute helper, which takes the value the query returns for her object and
// that name.
std::string aliceScript(simnet::Store& store) {
    return bcptest::attribute(store, kAlice, "Login Script");
}

// What another process changes while a call of alice's stands between its check and the change
// the check allows (stopped there): the call is refused, or its change is made before the other
// one's, never after it on what it checked before. A right or a policy taken from her is never
// used, nothing goes to a server that has stopped answering, and what the other wrote is not lost.
TEST(CheckedChanges, whatAnotherProcessChangesBetweenACallsCheckAndItsChangeHolds) {
    // Makes FS1 unreachable by a direct update, with no transaction.
    const auto serverStops = [](simnet::Store& store) {
        store.exec("UPDATE servers SET reachable = 0 WHERE name = 'FS1'");
    };
    struct Case {
        const char* what;
        // The name of the step to stop at, set in the child's environment only after before has
        // run, so only the call itself stops.
        const char* stopAt;
        // alice's call, in a child process: its steps before the one to stop, then that one.
        std::function<void()> before;
        std::function<void()> call;
        // The other process's change, made while the call is stopped.
        std::function<void(simnet::Store&)> meanwhile;
        // What the network must hold once both are done: the call went through or not, the
        // other's change was made or not.
        std::function<void(simnet::Store&, bool went, bool taken)> holds;
        // Both may be made, the call's first.
        bool both = false;
    };
    // These are shared by the before and call lambdas. Both run in the same child, so the call
    // finds what before created, while the parent's copies stay empty.
    std::unique_ptr<QDS::qdsContext> context;
    std::unique_ptr<AliceOnFs1> connection;
    std::unique_ptr<BFS::tvcFile> script;
    const auto loggedInToTheTree = [&] {
        context = std::make_unique<QDS::qdsContext>(0);
        context->setTree("ACME");
        context->Login(kAlice, "alice-pw");
    };
    const auto onFs1 = [&] { connection = std::make_unique<AliceOnFs1>(); };
    const std::vector<Case> cases = {
        {"the right to write her login script taken", "rights-checked", loggedInToTheTree,
         [&] {
             // Builds a request that overwrites "Login Script" with a string value. ModifyObject
             // is the step that checks her rights.
             QDS::qdsContext::RequestBuffer* request = context->AllocateBuffer(256);
             context->InitBuffer(QDS::qdsContext::DSV_MODIFY_ENTRY, request);
             context->PutChanges(request, QDS::qdsContext::DS_OVERWRITE_VALUE, "Login Script");
             context->PutAttrVal(request, QDS::qdsContext::SYN_CI_STRING, "WRITE \"changed\"");
             context->ModifyObject(kAlice, nullptr, false, request);
         },
         [](simnet::Store& store) {
             // Removes every attribute right recorded for her object.
             store.exec("DELETE FROM attribute_rights WHERE object_id = ?1", {bcptest::objectId(store, kAlice)});
         },
         nullptr},
        {"changing her password forbidden", "password-checked", nullptr,
         [] {
             // A context of her own that is not logged in, so ChangePassword authenticates with
             // the old password.
             QDS::qdsContext own(0);
             own.setTree("ACME");
             own.ChangePassword(kAlice, "alice-pw", "alice-new-pw", 0);
         },
         [](simnet::Store& store) {
             // The setting is written inside a transaction, so it needs the write lock and gives
             // up at once while the stopped call holds it.
             store.transaction([&] { bcptest::setAttribute(store, kAlice, "Password Allow Change", "0"); });
         },
         nullptr},
        {"a longer password required", "password-checked", nullptr,
         [] {
             QDS::qdsContext own(0);
             own.setTree("ACME");
             own.ChangePassword(kAlice, "alice-pw", "alice-new-pw", 0);
         },
         [](simnet::Store& store) {
             store.transaction([&] { bcptest::setAttribute(store, kAlice, "Password Minimum Length", "20"); });
         },
         nullptr},
        {"her login script written by another", "stream-read",
         [&] {
             loggedInToTheTree();
             std::uint32_t handle = 0;
             context->OpenStream(kAlice, "Login Script", 2, &handle);
             script = std::make_unique<BFS::tvcFile>(handle);
         },
         [&] { script->WriteFile(3, "abc"); },
         [](simnet::Store& store) {
             // Appends "EXTRA" with SQL concatenation, so an overwrite made afterwards from an
             // earlier read would drop it.
             store.exec("UPDATE attributes SET value = value || 'EXTRA' WHERE object_id = ?1 AND name = 'Login Script'",
                        {bcptest::objectId(store, kAlice)});
         },
         [](simnet::Store& store, bool went, bool taken) {
             // `went` requires the script to begin with "abc", and `taken` requires it to end with
             // "EXTRA". Both are allowed here, because the case sets both to true.
             const std::string written = aliceScript(store);
             EXPECT_EQ(written.rfind("abc", 0) == 0, went) << written;
             EXPECT_EQ(written.size() > 5 && written.substr(written.size() - 5) == "EXTRA", taken)
                 << "the other's write was lost: " << written;
         },
         true},
        {"the server stops answering a message to its console", "server-checked", onFs1,
         [&] { BCP::bcpMessanger2(*connection).SendBroadcastToConsole("to the console"); }, serverStops,
         [](simnet::Store& store, bool went, bool) {
             // One console message if the call went through, none otherwise.
             EXPECT_EQ(store.scalar("SELECT count(*) FROM console_messages").integer(), went ? 1 : 0);
         }},
        {"the server stops answering a message to a connection", "server-checked", onFs1,
         [&] {
             // Anything other than exactly one SEND_OK is thrown, so the child's status records a
             // send that did not reach alice.
             const auto results =
                 BCP::bcpMessanger2(*connection).SendBroadcastMessage("to alice", {connection->getConnNumber()});
             if (results != std::list<BCP::bcpMessanger2::SEND_RESULT>{BCP::bcpMessanger2::SEND_OK})
                 throw bcpException("not sent", 1, __FILE__, __LINE__, "test");
         },
         serverStops, nullptr},
        {"the server stops answering while a message is taken", "server-checked",
         [&] {
             // The message is queued in before, so the call has one to take. If it went through
             // none is left, otherwise one remains.
             onFs1();
             BCP::bcpMessanger2(*connection).SendBroadcastMessage("for alice", {connection->getConnNumber()});
         },
         [&] {
             if (BCP::bcpMessanger2(*connection).getBroadcastMessage().empty())
                 throw bcpException("nothing taken", 1, __FILE__, __LINE__, "test");
         },
         serverStops,
         [](simnet::Store& store, bool went, bool) {
             EXPECT_EQ(store.scalar("SELECT count(*) FROM broadcast_messages").integer(), went ? 0 : 1);
         }},
        {"the server stops answering a new connection", "server-checked", nullptr,
         [] {
             // _exit skips the destructor, so the unauthenticated connection row stays for holds
             // to count.
             bcpConnection2 fresh(0, 0);
             fresh.OpenConnByName("FS1", 0x8000, 8, 0x8000);
             ::_exit(0); // the connection stays, as a program's would while it runs
         },
         serverStops,
         [](simnet::Store& store, bool went, bool) {
             EXPECT_EQ(store.scalar("SELECT count(*) FROM connections WHERE local = 1").integer(), went ? 1 : 0);
         }},
        {"the server stops answering a login", "server-checked",
         [&] {
             // Logging in and then out leaves an open, unauthenticated connection for the call's
             // login.
             connection = std::make_unique<AliceOnFs1>();
             connection->LogoutFromFileServer();
         },
         [&] { connection->LoginToFileServer(kAlice, "alice-pw"); }, serverStops, nullptr},
    };
    // Each case gets a fresh SimNet and a new child, so the state one case leaves behind does not
    // reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net;
        // The lambda runs in a child process until it reaches the step named in TVC_STOP_AT. Steps
        // in before run in full, since the name is set only after them.
        const pid_t child = tvctest::runUntilStopped([&] {
            if (c.before)
                c.before();
            ::setenv("TVC_STOP_AT", c.stopAt, 1);
            c.call();
        });
        ASSERT_GT(child, 0);
        // `taken` is true when the other change returned without a code. Under GiveUpAtOnce it
        // fails instead if the stopped call holds the lock.
        bool taken = false;
        {
            // The other process gives up at once where the call holds the lock.
            tvctest::GiveUpAtOnce hook;
            taken = codeOf([&] { c.meanwhile(net.store()); }) == 0;
        }
        // 0 means the call went through and 2 means it was refused. Any other status fails the
        // case.
        const int status = tvctest::resumeStopped(child);
        ASSERT_TRUE(status == 0 || status == 2) << status;
        const bool went = status == 0;
        if (c.holds)
            c.holds(net.store(), went, taken);
        // Unless both are allowed, a call and a change that both went through means the call acted
        // on a check made before the change.
        if (!c.both) {
            EXPECT_FALSE(taken && went) << "the change was made after what it was checked for had changed";
        }
    }
}

// Another process's write that alice's call meets when it has made its first check and waits for
// the write lock: the other process has begun it before the call, and commits it once it is told
// that the call waits (or that the call has ended).
class WriteHeldByAnother {
public:
    // Two pipes connect the processes. `changed` runs from the child to this process and reports
    // that the change is made inside an open transaction. `waits` runs the other way and releases
    // the child to commit.
    explicit WriteHeldByAnother(const std::function<void(simnet::Store&)>& change) {
        int changed[2];
        int waits[2];
        if (::pipe(changed) != 0 || ::pipe(waits) != 0) {
            ADD_FAILURE() << "no pipe";
            // On a pipe failure m_pid stays -1, so holding() and committed() both give false.
            return;
        }
        m_pid = ::fork();
        // The child keeps only the ends it uses. Once the parent's write end of `waits` is closed,
        // the child's poll returns even if no byte was sent.
        if (m_pid == 0) {
            ::close(changed[0]);
            ::close(waits[1]);
            int status = 1;
            try {
                // The child opens its own session and store, so its transaction holds the
                // network's write lock apart from the parent's.
                BCP::bcpNetwork::Session session;
                simnet::Store& store = BCP::bcpNetwork::store();
                store.transaction([&] {
                    change(store);
                    if (::write(changed[1], "c", 1) != 1)
                        throw bcpException("cannot tell the test", 1, __FILE__, __LINE__, "test");
                    // The poll returns on the parent's byte, on the write end being closed, or
                    // after 20 s, and the transaction commits in every one of these cases.
                    pollfd told{waits[0], POLLIN, 0};
                    ::poll(&told, 1, 20000);
                });
                // Status 0 only when the change, the write and the commit all finished without
                // throwing.
                status = 0;
            } catch (...) {
                status = 2;
            }
            ::_exit(status);
        }
        ::close(changed[1]);
        ::close(waits[0]);
        m_waits = waits[1];
        char byte = 0;
        // Blocks until the child reports its change. If the child fails before writing, its exit
        // closes the pipe, the read gives 0 and m_changed stays false. A failed fork skips the
        // read.
        m_changed = m_pid > 0 && ::read(changed[0], &byte, 1) == 1;
        ::close(changed[0]);
    }
    // The child is always released and reaped before the object goes, so no writer outlives a
    // case.
    ~WriteHeldByAnother() { committed(); }
    WriteHeldByAnother(const WriteHeldByAnother&) = delete;
    WriteHeldByAnother& operator=(const WriteHeldByAnother&) = delete;

    // The change is made and the write lock held.
    bool holding() const { return m_changed; }
    // Told by the waiting call: the other commits.
    void callWaits() {
        // A failed write leaves m_told false, which the test reports as the call never waiting.
        if (m_waits >= 0 && ::write(m_waits, "w", 1) == 1)
            m_told = true;
    }
    bool toldTheCallWaits() const { return m_told; }
    // Lets the other commit, if it has not yet, and waits for its end; whether it committed.
    bool committed() {
        if (m_waits >= 0) {
            ::close(m_waits);
            m_waits = -1;
        }
        if (m_pid > 0) {
            int status = 0;
            // Committed means the child exited normally with status 0.
            m_ended = ::waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            m_pid = -1;
        }
        return m_ended;
    }

private:
    // -1 when the fork failed or the child has already been reaped.
    pid_t m_pid = -1;
    // The parent's write end of `waits`, -1 once closed.
    int m_waits = -1;
    bool m_changed = false;
    bool m_told = false;
    bool m_ended = false;
};

// Tells the other process once the call waits for the lock, and goes on waiting.
struct TellTheOther : tvcBusyHook {
    // The hook is process-wide from construction to destruction, so its scope must enclose the
    // call and nothing else.
    explicit TellTheOther(WriteHeldByAnother& other) : m_other(other) { tvcSetBusyHook(this); }
    ~TellTheOther() override { tvcSetBusyHook(nullptr); }
    // The first wait tells the other process to commit. Returning true keeps the call waiting
    // until that commit frees the lock.
    bool waiting(std::chrono::milliseconds) override {
        if (!m_other.toldTheCallWaits())
            m_other.callWaits();
        return true;
    }
    void waited() override {}

private:
    WriteHeldByAnother& m_other;
};

// What another process commits while a call of alice's, its first check made on what was there
// before, waits for the write lock to make its change: the call checks again under the lock and
// is refused. No connection is opened to a server that has stopped answering, nobody is logged
// in to it or past the connections allowed, no password is changed against the policy set
// meanwhile, and none over the password another process gave; the other's change stands.
TEST(CheckedChanges, whatAnotherProcessCommitsWhileACallWaitsForTheLockHolds) {
    // Makes FS1 unreachable, run as the other process's change inside its transaction.
    const auto serverStops = [](simnet::Store& store) {
        store.exec("UPDATE servers SET reachable = 0 WHERE name = 'FS1'");
    };
    const auto fs1Answers = [](simnet::Store& store) {
        return store.scalar("SELECT reachable FROM servers WHERE name = 'FS1'").integer() != 0;
    };
    // Returns the code of alice changing her own password from a context that is not logged in.
    const auto changePassword = [] {
        QDS::qdsContext own(0);
        own.setTree("ACME");
        return codeOf([&] { own.ChangePassword(kAlice, "alice-pw", "alice-new-pw", 0); });
    };
    // The strings are copied into the returned lambda by value, so it can run after policySet
    // returns.
    const auto policySet = [](const char* attribute, const char* value) {
        return [=](simnet::Store& store) { bcptest::setAttribute(store, kAlice, attribute, value); };
    };
    struct Case {
        const char* what;
        std::function<void(simnet::Store&)> before; // alice's, before the other begins
        std::function<void(simnet::Store&)> change; // the other's
        std::function<int()> call;                  // alice's, made while the other holds its change
        int refused;
        std::function<void(simnet::Store&)> holds; // the other's change, once both are done
    };
    std::unique_ptr<bcpConnection2> connection;
    // Her hash joined with the count of all password_history rows, so any new hash or history
    // entry changes the text.
    const auto passwordOf = [](simnet::Store& store) {
        const std::int64_t alice = bcptest::objectId(store, kAlice);
        return store.scalar("SELECT hash FROM passwords WHERE object_id = ?1", {alice}).text() + " with " +
               std::to_string(store.scalar("SELECT count(*) FROM password_history").integer()) + " old ones";
    };
    // Captured once per case, after before and before the other process begins.
    std::string passwordBefore;
    const auto passwordStays = [&](simnet::Store& store) {
        EXPECT_EQ(passwordOf(store), passwordBefore) << "the password was changed";
    };
    // One connection of hers allowed, and her connection to FS1 opened, not logged in yet.
    const auto oneConnectionAllowedOnFs1 = [&](simnet::Store& store) {
        // With one connection allowed, the foreign connection added by the other process fills her
        // limit.
        bcptest::setAttribute(store, kAlice, "Login Maximum Simultaneous", "1");
        connection = std::make_unique<bcpConnection2>(0, 0);
        connection->OpenConnByName("FS1", 0x8000, 8, 0x8000);
    };
    const std::vector<Case> cases = {
        {"a new connection to a server that stops answering", nullptr, serverStops,
         [&] {
             bcpConnection2 fresh(0, 0);
             // The open makes its first check, then waits for the lock. Once the other commits, it
             // checks again and finds FS1 gone.
             const int code = codeOf([&] { fresh.OpenConnByName("FS1", 0x8000, 8, 0x8000); });
             EXPECT_FALSE(fresh.IsConnected());
             // The store of this process, which sees the other's committed change.
             simnet::Store& store = BCP::bcpNetwork::store();
             EXPECT_EQ(store.scalar("SELECT count(*) FROM connections WHERE local = 1").integer(), 0)
                 << "a connection was opened";
             return code;
         },
         BCP::NO_SUCH_SERVER, [&](simnet::Store& store) { EXPECT_FALSE(fs1Answers(store)); }},
        // The login's connection is there before: the login's own first check is what meets the change.
        {"a login to a server that stops answering",
         [&](simnet::Store&) {
             // The connection exists before the other begins, so what meets the change is the
             // login's first check, not the open.
             connection = std::make_unique<bcpConnection2>(0, 0);
             connection->OpenConnByName("FS1", 0x8000, 8, 0x8000);
         },
         serverStops, [&] { return codeOf([&] { connection->LoginToFileServer(kAlice, "alice-pw"); }); },
         BCP::REQUEST_TIMED_OUT,
         [&](simnet::Store& store) {
             EXPECT_FALSE(fs1Answers(store));
             EXPECT_EQ(stateOf("FS1"), BCP::NOT_AUTHENTICATED) << "alice was logged in";
         }},
        {"changing her password forbidden", nullptr, policySet("Password Allow Change", "0"), changePassword,
         QDS::PASSWORD_CHANGE_NOT_ALLOWED,
         [&](simnet::Store& store) {
             EXPECT_EQ(bcptest::attribute(store, kAlice, "Password Allow Change"), "0");
             passwordStays(store);
         }},
        {"a longer password required", nullptr, policySet("Password Minimum Length", "20"), changePassword,
         QDS::PASSWORD_TOO_SHORT,
         [&](simnet::Store& store) {
             EXPECT_EQ(bcptest::attribute(store, kAlice, "Password Minimum Length"), "20");
             passwordStays(store);
         }},
        // Her new password compared with her old ones before: the policy is checked again all the same.
        {"changing her password forbidden where it must be new", policySet("Password Unique Required", "1"),
         policySet("Password Allow Change", "0"), changePassword, QDS::PASSWORD_CHANGE_NOT_ALLOWED,
         [&](simnet::Store& store) {
             EXPECT_EQ(bcptest::attribute(store, kAlice, "Password Allow Change"), "0");
             passwordStays(store);
         }},
        {"her password changed by another", nullptr,
         [](simnet::Store&) {
             // Runs in the other process inside its transaction. The old password is replaced, and
             // one history entry results.
             QDS::qdsContext other(0);
             other.setTree("ACME");
             other.ChangePassword(kAlice, "alice-pw", "others-pw", 0);
         },
         changePassword, BCP::FAILED_AUTHENTICATION,
         [&](simnet::Store& store) {
             const std::int64_t alice = bcptest::objectId(store, kAlice);
             // The other's password must stand, and alice's refused change must add no second
             // history entry.
             const std::string hash = store.scalar("SELECT hash FROM passwords WHERE object_id = ?1", {alice}).text();
             EXPECT_TRUE(simnet::verifyPassword("others-pw", hash)) << "the other's password was lost";
             EXPECT_EQ(store.scalar("SELECT count(*) FROM password_history WHERE object_id = ?1", {alice}).integer(),
                       1);
         }},
        {"a login past the connections allowed", oneConnectionAllowedOnFs1,
         [](simnet::Store& store) { bcptest::addForeignConnection(store, "FS1", kAlice); },
         [&] { return codeOf([&] { connection->LoginToFileServer(kAlice, "alice-pw"); }); }, BCP::CONNECTION_LIMIT,
         [&](simnet::Store& store) {
             // The one authenticated connection of hers is the foreign one, whose auth_state of 2
             // passes the filter.
             EXPECT_EQ(stateOf("FS1"), BCP::NOT_AUTHENTICATED) << "alice was logged in";
             EXPECT_EQ(store
                           .scalar("SELECT count(*) FROM connections WHERE user_id = ?1 AND auth_state > 0",
                                   {bcptest::objectId(store, kAlice)})
                           .integer(),
                       1);
         }},
    };
    // Each case gets a fresh SimNet, and `connection` is reset at its end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvctest::SimNet net;
        // before runs in this process, before the other process forks, so what it opens belongs to
        // this process.
        if (c.before)
            c.before(net.store());
        passwordBefore = passwordOf(net.store());
        int code = 0;
        {
            // When the constructor returns, the other process holds the write lock with its change
            // made but not committed.
            WriteHeldByAnother other(c.change);
            ASSERT_TRUE(other.holding());
            {
                TellTheOther hook(other);
                // The call first reads the state from before the change, then waits for the lock.
                // The hook releases the other, and the call checks again after the commit.
                code = c.call();
            }
            EXPECT_TRUE(other.toldTheCallWaits()) << "the call never waited for the other's write";
            // Reaps the other process and requires its commit to have succeeded.
            ASSERT_TRUE(other.committed());
        }
        EXPECT_EQ(code, c.refused);
        c.holds(net.store());
        // The connection is dropped while this case's net still exists, before the next case
        // builds its own.
        connection.reset();
    }
}

} // namespace
