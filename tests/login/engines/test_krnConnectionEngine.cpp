#include "BCP.h"
#include "QDS.h"
#include "krnConnectionEngine.h"
#include "krnConnectionEngineHolder.h"
#include "krnLoginEngine.h"
#include "loginTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

using tvctest::LoginWorkstation;

namespace {

void login(const std::string& user, const std::string& context, const std::string& password, const std::string& tree,
           const std::string& server) {
    absLoginObject object;
    object.setUserName(user);
    object.setContext(context);
    object.setPassword(password);
    object.setTree(tree);
    object.setServer(server);
    krnLoginEngine engine;
    engine.doLoginOperation(&object);
}

// Runs the work in a process of its own, as another program of the workstation would.
void inAnotherProcess(const std::function<void()>& work) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int status = 0;
        try {
            work();
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

class ConnectionEngineTest : public ::testing::Test {
protected:
    LoginWorkstation station;
    krnConnectionEngine engine;
};

TEST_F(ConnectionEngineTest, anIdleWorkstationHoldsNothing) {
    // The other station's connection of the network is not the workstation's.
    EXPECT_TRUE(engine.getConnectionList().empty());
    EXPECT_TRUE(engine.retrieveAllServersList().empty());
    EXPECT_TRUE(engine.getConnectedTrees().empty());
}

TEST_F(ConnectionEngineTest, listsAuthenticatedConnectionsAndTheirDirectoryIdentity) {
    login("alice", "Sales.Acme", "alice-pw", "ACME", "");
    BCP::bcpConnection2 unauthenticated(0, 0);
    unauthenticated.OpenConnByName("Alpha", 0x8000, 8, 0x8000);
    login("olga", "Other", "olga-pw", "", "OS1");

    const std::list<absConnection> list = engine.getConnectionList();

    ASSERT_EQ(list.size(), 2u);
    const absConnection& tree = list.front();
    EXPECT_EQ(tree.getServer(), "FS1");
    EXPECT_EQ(tree.getAuthenticationState(), BCP::AUTHENTICATED_BY_TREE);
    EXPECT_EQ(tree.getTree(), "ACME");
    EXPECT_EQ(tree.getContext(), "alice.Sales.Acme");
    EXPECT_EQ(tree.getUser(), "alice.Sales.Acme");
    EXPECT_EQ(tree.getAddress().getIPAddress(), "10.1.0.1");
    EXPECT_EQ(tree.getProtocol(), "IP");
    EXPECT_NE(tree.getConnRef(), 0u);
    EXPECT_NE(tree.getConnectionNumber(), 0u);

    const absConnection& server = list.back();
    EXPECT_EQ(server.getServer(), "OS1");
    EXPECT_EQ(server.getAuthenticationState(), BCP::AUTHENTICATED_TO_SERVER);
    EXPECT_EQ(server.getProtocol(), "IP");
    EXPECT_NE(server.getConnRef(), tree.getConnRef());
    // Only tree-authenticated connections carry the directory's fields.
    const absConnection blank;
    EXPECT_EQ(server.getTree(), blank.getTree());
    EXPECT_EQ(server.getContext(), blank.getContext());
    EXPECT_EQ(server.getUser(), blank.getUser());
    EXPECT_EQ(server.getAddress(), blank.getAddress());

    const absTreeList trees = engine.getConnectedTrees();
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees.front().getTreeName(), "ACME");
    EXPECT_EQ(trees.front().getLoggedName(), "alice.Sales.Acme");
}

TEST_F(ConnectionEngineTest, serversOfEveryTreeSearchAreSortedByteWiseWithRepetitions) {
    login("alice", "Sales.Acme", "alice-pw", "ACME", "");
    login("alice", "Sales.Acme", "", "", "fs3"); // through the tree login: a second search of ACME
    login("olga", "Other", "olga-pw", "OTHER", "");

    const std::list<std::string> servers = engine.retrieveAllServersList();

    const std::list<std::string> expected{"Alpha", "Alpha", "FS1", "FS1", "FS2", "FS2", "OS1", "fs3", "fs3"};
    EXPECT_EQ(servers, expected);
}

TEST_F(ConnectionEngineTest, seesWhatAnotherProcessDidAtOnce) {
    inAnotherProcess([] { login("alice", "Sales.Acme", "alice-pw", "ACME", ""); });

    const std::list<absConnection> afterLogin = engine.getConnectionList();
    ASSERT_EQ(afterLogin.size(), 1u);
    EXPECT_EQ(afterLogin.front().getUser(), "alice.Sales.Acme");
    EXPECT_EQ(engine.getConnectedTrees().front().getLoggedName(), "alice.Sales.Acme");

    inAnotherProcess([] { krnLoginEngine().logoutAllTrees(); });

    EXPECT_TRUE(engine.getConnectionList().empty());
    EXPECT_TRUE(engine.getConnectedTrees().empty());
}

// A connection left authenticated through a tree login that another program
// ended behind its back cannot tell whose it is: it is listed with what could
// be read beside the others, and the failure is traced.
TEST(krnConnectionEngine, oneUnreadableConnectionIsListedWithWhatCouldBeRead) {
    LoginWorkstation station;
    krnConnectionEngine engine;
    login("alice", "Sales.Acme", "alice-pw", "ACME", "");
    login("olga", "Other", "olga-pw", "OTHER", "");
    QDS::qdsContext context(0);
    context.setTree("ACME");
    context.Logout();
    tvctest::TraceCapture trace;

    const std::list<absConnection> list = engine.getConnectionList();

    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().getServer(), "FS1");
    EXPECT_EQ(list.front().getTree(), "ACME");
    EXPECT_EQ(list.front().getUser(), absConnection().getUser());
    EXPECT_EQ(list.back().getServer(), "OS1");
    EXPECT_EQ(list.back().getUser(), "olga.Other");
    EXPECT_FALSE(trace.matching("not logged in to the tree ACME").empty());
    // Logging in again makes the connection whole.
    login("alice", "Sales.Acme", "alice-pw", "ACME", "");
    EXPECT_EQ(engine.getConnectionList().front().getUser(), "alice.Sales.Acme");
}

TEST(krnConnectionEngineHolder, holdsWithoutOwningAndAssertsWhenEmpty) {
    krnConnectionEngineHolder holder(nullptr);
    EXPECT_FALSE(holder.iskrnConnectionEngineAttached());
    try {
        holder.getkrnConnectionEngine();
        FAIL() << "no exception";
    } catch (const krnConnectionEngineHolder::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: this->m_pkrnConnectionEngine != __null");
        EXPECT_EQ(e.getRepositoryVersion(), "$Revision: 3277 $");
    }
    krnConnectionEngine engine;
    holder.setkrnConnectionEngine(&engine);
    EXPECT_EQ(holder.getkrnConnectionEngine(), &engine);
}

// What a program that is about to ask for a login learns of the logins the
// workstation holds: for the server named, else for the tree.
TEST(ConnectionEngineLoginCheck, checksForAnExistingLoginOfTheServerElseTheTree) {
    using Login = krnConnectionEngine::ExistingLogin;
    const struct {
        const char* name;
        const char* loggedTree;   // tree login beforehand ("" none)
        const char* loggedServer; // server login beforehand ("" none)
        const char* failLogin;    // the next server login fails ("" no)
        const char* tree;
        const char* server;
        Login login;
        const char* foundServer;
        const char* foundTree;
        const char* serverTree;
        int serverStateAfter; // of the server asked about; -1 no connection
        // The failure of failLogin is still waiting afterwards: the server was offered no identity.
        bool failureUnused = false;
    } cases[] = {
        {"nothingAsked", "", "", "", "", "", Login::None, "", "", "", -1},
        {"treeNotLoggedIn", "", "", "", "ACME", "", Login::None, "", "", "", -1},
        {"treeLoggedIn", "ACME", "", "", "ACME", "", Login::TreeLoggedIn, "", "ACME", "", -1},
        {"otherTreeLoggedIn", "ACME", "", "", "OTHER", "", Login::None, "", "", "", -1},
        {"serverLoggedIn", "", "FS1", "", "", "FS1", Login::ServerAuthenticated, "FS1", "ACME", "",
         BCP::AUTHENTICATED_TO_SERVER},
        {"serverOfTheTreeLogin", "ACME", "", "", "", "FS1", Login::ServerAuthenticated, "FS1", "ACME", "",
         BCP::AUTHENTICATED_BY_TREE},
        // The tree asked about does not count once a server is named.
        {"serverWinsOverTheTree", "ACME", "", "", "ACME", "fs3", Login::ServerByTreeLogin, "fs3", "ACME", "",
         BCP::AUTHENTICATED_BY_TREE},
        {"serverThroughTheTreeLogin", "ACME", "", "", "", "fs3", Login::ServerByTreeLogin, "fs3", "ACME", "",
         BCP::AUTHENTICATED_BY_TREE},
        {"serverRefusesTheTreeLogin", "ACME", "", "LoginToFileServer", "", "fs3", Login::None, "", "", "ACME", -1},
        {"serverOfAnotherTree", "ACME", "", "", "ACME", "OS1", Login::None, "", "", "OTHER", -1},
        {"serverNotLoggedIn", "", "", "", "", "Alpha", Login::None, "", "", "ACME", -1},
        {"serverWithoutATree", "ACME", "", "", "", "LONE", Login::None, "", "", "", -1},
        // ROGUE names ACME as its tree, but ACME's directory does not list it.
        {"serverOnlyClaimingTheTree", "ACME", "", "LoginToFileServer", "", "ROGUE", Login::None, "", "", "ACME", -1,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginWorkstation here;
        if (*c.loggedTree != 0 || *c.loggedServer != 0)
            login("alice", "Sales.Acme", "alice-pw", c.loggedTree, c.loggedServer);
        if (*c.failLogin != 0)
            here.net().store().addFault(c.failLogin, 0x89FF);

        krnConnectionEngine engine;
        const krnConnectionEngine::LoginCheck check = engine.checkExistingLogin(c.tree, c.server);
        if (*c.failLogin != 0) {
            EXPECT_EQ(here.net().store().takeFault(c.failLogin).has_value(), c.failureUnused);
        }

        EXPECT_EQ(check.login, c.login);
        EXPECT_EQ(check.isLoggedIn(), c.login != Login::None);
        EXPECT_EQ(check.server, c.foundServer);
        EXPECT_EQ(check.tree, c.foundTree);
        EXPECT_EQ(check.serverTree, c.serverTree);
        if (*c.server != 0) {
            // The check leaves no unused connection behind.
            EXPECT_EQ(here.connectionState(c.server), c.serverStateAfter);
        }
    }
}

TEST_F(ConnectionEngineTest, aServerThatCannotBeReachedIsNoAnswer) {
    EXPECT_THROW(engine.checkExistingLogin("", "FS2"), bcpException);
}

} // namespace
