/*
 * Tests krnLoginEngine end to end against a simulated network workstation, with a scripted
 * confirmation box standing in for the user. Most tests build a LoginWorkstation, a
 * ScriptedConfirm and an engine, inject failures into the workstation's store by operation name,
 * and run a login, logout or password call. They then check the engine's exception code and text,
 * the station's recorded tree logins and connection states, and every question the engine asked.
 * Tables of cases drive the parameterised suites. Questions are answered only from answers
 * scripted beforehand. A test that needs no question detaches the confirm so nothing can be asked.
 */
#include "BCP.h"
#include "QDS.h"
#include "krnLoginEngine.h"
#include "krnLoginEngineHolder.h"
#include "loginTestSupport.h"
#include "tvcBusyWait.h"

#include <gtest/gtest.h>

#include <optional>

using tvctest::LoginWorkstation;
using tvctest::ScriptedConfirm;
using tvctest::TraceCapture;

namespace {

// Short names for the button values. The tests script them as answers and OR them together, as in
// Yes | No, to compare with the buttons a question offered.
constexpr int Ok = IConfirm::ButtonOk;
constexpr int Cancel = IConfirm::ButtonCancel;
constexpr int Yes = IConfirm::ButtonYes;
constexpr int No = IConfirm::ButtonNo;

// Expected text for failure code 2 when the password is wrong, on both the tree and the server
// path.
const char* const NotLoggedIn = "The system could not log you into the network.\nMake sure that the name and "
                                "connection information are correct, then type your password again.";

// An empty string means the field was not given. With tree "" and a server, the login goes to the
// server. With both empty, the request is refused as incomplete.
absLoginObject request(const std::string& user, const std::string& context, const std::string& password,
                       const std::string& tree, const std::string& server) {
    absLoginObject object;
    object.setUserName(user);
    object.setContext(context);
    object.setPassword(password);
    object.setTree(tree);
    object.setServer(server);
    return object;
}

// The engine's own failure of a call, or nothing when it succeeded. Other
// exceptions fail the test.
template <class F> std::optional<krnLoginEngine::Exception> failureOf(F call) {
    // Catch clauses are tried in order, so an engine exception is returned before the general
    // bcpException clause is considered. Exceptions of any other type propagate out of the call.
    try {
        call();
    } catch (const krnLoginEngine::Exception& e) {
        return e;
    } catch (const bcpException& e) {
        // ADD_FAILURE records the failure without aborting, so nullopt is returned. A test that
        // expects a failure then reports a second failure. The code is streamed in hex.
        ADD_FAILURE() << "not the engine's exception: " << std::hex << e.getCode() << " " << e.getDescription();
    }
    return std::nullopt;
}

class LoginEngineTest : public ::testing::Test {
protected:
    // The engine keeps a pointer to the fixture's confirm. Members are built in declaration order
    // and destroyed in reverse, so the engine is destroyed before the confirm and the station it
    // points at.
    LoginEngineTest() { engine.setConfirm(&confirm); }

    // Logs in without questions (no IConfirm attached for the call).
    void loginQuietly(absLoginObject object) {
        // Setup logins run detached so they never add to confirm.asked(). Without a confirm, a
        // login that would ask goes through and ends the other login, as the
        // withoutConfirmNothingIsAsked case shows.
        engine.setConfirm(nullptr);
        engine.doLoginOperation(&object);
        engine.setConfirm(&confirm);
    }

    // Declared first, so the simulated network exists before the engine is constructed.
    LoginWorkstation station;
    ScriptedConfirm confirm;
    krnLoginEngine engine;
};

// ---------------------------------------------------------------------------
// The login paths, end to end against the simulated network

struct LoginCase {
    // Used as the gtest parameter name, so it must be unique within the table and contain only
    // letters, digits and underscores.
    const char* name;
    const char* user;
    const char* context;
    const char* password;
    const char* tree;
    const char* server;
    // An injected failure of the named call ("" none) with its code.
    const char* faultOperation;
    int faultCode;
    // Outcome: failure code and text, or (code -1) success with these results.
    int code;
    const char* description;
    // Empty on success when the login went to a server. The checks below use that to tell a server
    // login from a tree login.
    const char* loggedUserName; // stored in the request
    const char* serverAfter;    // the request's server afterwards
};

// Each table row becomes one test named Table/LoginPathTest.endsAsTheNetworkAnswers/<name>.
class LoginPathTest : public LoginEngineTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginPathTest, endsAsTheNetworkAnswers) {
    const LoginCase& c = GetParam();
    // Each added fault fails one call of the named operation. The busy-network test expects
    // takeFault to find nothing once the step ran, so a fault is used up when its call is reached.
    if (*c.faultOperation)
        station.net().store().addFault(c.faultOperation, c.faultCode);
    absLoginObject object = request(c.user, c.context, c.password, c.tree, c.server);

    const auto failure = failureOf([&] { engine.doLoginOperation(&object); });

    if (c.code == -1) {
        // gtest evaluates the streamed message only when the assertion fails, that is when failure
        // holds a value, so the dereference is well defined.
        ASSERT_FALSE(failure) << failure->getDescription();
        EXPECT_EQ(object.getLoggedUserName(), c.loggedUserName);
        EXPECT_EQ(object.getServer(), c.serverAfter);
        // The station check applies only to tree logins without an injected fault. The fault cases
        // are judged by the request's fields alone.
        if (*c.loggedUserName && !*c.faultOperation) {
            EXPECT_EQ(station.loggedName(c.tree), c.loggedUserName);
        }
        // A server login must leave its connection authenticated to the server, not through a
        // tree.
        if (!*c.loggedUserName) {
            EXPECT_EQ(station.connectionState(c.server), BCP::AUTHENTICATED_TO_SERVER);
        }
    } else {
        // On every failure, no tree may stay connected and the request must carry no logged name.
        // A failed login therefore leaves nothing half done.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->getCode(), c.code);
        EXPECT_EQ(failure->getDescription(), c.description);
        // Every engine exception carries the repository version string. The holder test at the end
        // checks the same string.
        EXPECT_EQ(failure->getRepositoryVersion(), "$Revision: 3338 $");
        EXPECT_EQ(object.getLoggedUserName(), "");
        EXPECT_TRUE(QDS::getConnectedTrees().empty());
    }
    // Each case starts from a fresh station with nobody logged in, so no path may ask a question.
    EXPECT_TRUE(confirm.asked().empty());
}

// Columns: name, user, context, password, tree, server, fault operation, fault code, expected code
// (-1 success), text, logged name, server afterwards. An empty context is completed from a server
// of the tree: user alice with context "" logs in as alice.Sales.Acme. An unknown user in context
// Nowhere is reported in that fallback context, as zed.Sales.Acme. The tree and server paths pin
// slightly different texts for the same refusal. A server that is another tree's is replaced by
// the typed tree's server: OS1 becomes FS1.
const LoginCase loginCases[] = {
    // Trees
    {"treeWithContext", "alice", "Sales.Acme", "alice-pw", "ACME", "", "", 0, -1, "", "alice.Sales.Acme", ""},
    {"treeNameCompletedWithServerContext", "alice", "", "alice-pw", "ACME", "", "", 0, -1, "", "alice.Sales.Acme", ""},
    {"treeInSmallLetters", "alice", "Sales.Acme", "alice-pw", "acme", "", "", 0, -1, "", "alice.Sales.Acme", ""},
    {"treeWrongPassword", "alice", "Sales.Acme", "wrong", "ACME", "", "", 0, 2, NotLoggedIn, "", ""},
    {"treeDisabledAccount", "carol", "Sales.Acme", "carol-pw", "ACME", "", "", 0, -220,
     "Your account is disabled or has expired!\n Contact your System Administrator.", "", ""},
    {"treeUnauthorisedStation", "dave", "Sales.Acme", "dave-pw", "ACME", "", "", 0, -219,
     "You are trying to log in from an unauthorized station.\nThe supervisor has restricted the stations you may "
     "log in from.",
     "", ""},
    {"treeTooManyConnections", "erin", "Sales.Acme", "erin-pw", "ACME", "", "", 0, 65319,
     "The limited number of user connection.", "", ""},
    {"treeExpiredWithoutGraceLogins", "hank", "Sales.Acme", "hank-pw", "ACME", "", "", 0, 35294,
     "Your password has expired.", "", ""},
    {"treeGraceLoginsUsedUp", "ivan", "Sales.Acme", "ivan-pw", "ACME", "", "", 0, -222,
     "Login denied. You have not changed your password and your grace login period has expired.\n Contact your "
     "System Administrator.",
     "", ""},
    {"treeRestrictedTime", "alice", "Sales.Acme", "alice-pw", "ACME", "", "Login", 0xFF26, -218,
     "You have attempted to log in during a restricted login time.\n Contact your System Administrator or try "
     "again later.",
     "", ""},
    {"treeTimedOut", "alice", "Sales.Acme", "alice-pw", "ACME", "", "Login", 0xFFC2, -62,
     "Login request has timed out.", "", ""},
    {"treeLoginWithRemark", "alice", "Sales.Acme", "alice-pw", "ACME", "", "Login", 0x8800, -1, "", "alice.Sales.Acme",
     ""},
    {"treeNameKeptWhenResolvingFailsOtherwise", "alice", "Sales.Acme", "alice-pw", "ACME", "", "ResolveTree", 0x8801,
     -1, "", "alice.Sales.Acme", ""},
    {"treeUnknownTree", "alice", "Sales.Acme", "alice-pw", "NOWHERE", "", "", 0, 1,
     "The tree [NOWHERE] cannot be found. Choose a different tree.", "", ""},
    {"treeGroupIsNoUser", "Team", "Sales.Acme", "x", "ACME", "", "", 0, 35306, "Team.Sales.Acme is not a user object",
     "", ""},
    {"treeUnknownUserNamesTheFallback", "zed", "Nowhere", "x", "ACME", "", "", 0, 35306,
     "zed.Sales.Acme is not a user object", "", ""},
    {"treeUnknownUserWithoutContext", "zed", "", "x", "ACME", "", "", 0, 35306, "zed is not a user object", "", ""},
    // Servers
    {"serverWithContext", "alice", "Sales.Acme", "alice-pw", "", "FS1", "", 0, -1, "", "", "FS1"},
    {"serverNameCompletedWithServerContext", "alice", "", "alice-pw", "", "FS1", "", 0, -1, "", "", "FS1"},
    {"serverOfTheTypedTree", "alice", "Sales.Acme", "alice-pw", "acme", "FS1", "", 0, -1, "", "", "FS1"},
    {"serverWrongPassword", "alice", "Sales.Acme", "wrong", "", "FS1", "", 0, 2, NotLoggedIn, "", ""},
    {"serverDisabledAccount", "carol", "Sales.Acme", "carol-pw", "", "FS1", "", 0, -220,
     "Your account is disabled or has expired!\nContact your System Administrator", "", ""},
    {"serverUnauthorisedStation", "dave", "Sales.Acme", "dave-pw", "", "FS1", "", 0, -219,
     "You are trying to log in from an unauthorized station.\nThe supervisor has restricted the stations you may "
     "log in from.",
     "", ""},
    {"serverTooManyConnections", "erin", "Sales.Acme", "erin-pw", "", "FS1", "", 0, 65319,
     "The limited number of user connection.", "", ""},
    {"serverExpiredWithoutGraceLogins", "hank", "Sales.Acme", "hank-pw", "", "FS1", "", 0, 35294,
     "Your password has expired.", "", ""},
    {"serverGraceLoginsUsedUp", "ivan", "Sales.Acme", "ivan-pw", "", "FS1", "", 0, -222,
     "Login denied. You have not changed your password and your grace login period has expired.\nContact your "
     "System Administrator.",
     "", ""},
    {"serverRestrictedTime", "alice", "Sales.Acme", "alice-pw", "", "FS1", "LoginToFileServer", 0xFF26, -218,
     "You have attempted to log in during a restricted login time.\nContact your System Administrator or try "
     "again later.",
     "", ""},
    {"serverTimedOut", "alice", "Sales.Acme", "alice-pw", "", "FS1", "LoginToFileServer", 0xFFC2, -62,
     "Login request has timed out.", "", ""},
    {"serverLoginWithRemark", "alice", "Sales.Acme", "alice-pw", "", "FS1", "LoginToFileServer", 0x8800, -1, "", "",
     "FS1"},
    {"serverUnknown", "alice", "Sales.Acme", "alice-pw", "", "NOSRV", "", 0, 0,
     "The server [NOSRV] cannot be found. Choose a different server.", "", ""},
    {"serverNotAnswering", "alice", "Sales.Acme", "alice-pw", "", "FS2", "", 0, 0,
     "The server [FS2] cannot be found. Choose a different server.", "", ""},
    // A server and a tree it does not belong to: the tree wins and names the server.
    {"serverOfAnotherTree", "alice", "Sales.Acme", "alice-pw", "ACME", "OS1", "", 0, -1, "", "alice.Sales.Acme", "FS1"},
    {"serverUnknownWithTree", "olga", "Other", "olga-pw", "OTHER", "NOSRV", "", 0, -1, "", "olga.Other", "OS1"},
    // Incomplete requests
    {"nothingGiven", "", "", "", "", "", "", 0, 2, "User Name is not defined", "", ""},
    {"noUser", "", "Sales.Acme", "alice-pw", "ACME", "FS1", "", 0, 2, "User Name is not defined", "", ""},
    {"neitherTreeNorServer", "alice", "Sales.Acme", "alice-pw", "", "", "", 0, 1, "Tree or server name is not defined",
     "", ""},
};

// The lambda turns each row's name into the test's parameter name.
INSTANTIATE_TEST_SUITE_P(Table, LoginPathTest, ::testing::ValuesIn(loginCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A step that found the network kept busy by another program ends the login as
// busy, however the step's other failures are taken: going on would log in
// after all, or blame the name, while the user gave the wait up.
TEST(LoginEngineBusyNetwork, aStepThatFindsTheNetworkBusyEndsTheLogin) {
    // Each row names the operation that reports the network as busy. The row's context and server
    // decide whether the login path reaches that step.
    const struct {
        const char* name;
        const char* context;
        const char* server;
        const char* busyOperation;
    } cases[] = {
        // The server's tree is looked up to choose between a tree and a server login.
        {"treeOfTheServer", "Sales.Acme", "FS1", "OpenConnByName"},
        // The user is looked up as typed, then in the default context of a server of the tree.
        {"userAsTyped", "Sales.Acme", "", "resolveName"},
        {"userInTheServersContext", "", "", "getServerContext"},
    };
    // Each row gets its own station, confirm and engine, so a fault or login from one row cannot
    // leak into the next. The station is declared first and outlives the engine.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginWorkstation here;
        // tvcNetworkBusyCode must come back unchanged as the exception's code. It must not be
        // turned into a login failure or a bad-name failure.
        here.net().store().addFault(c.busyOperation, tvcNetworkBusyCode);
        absLoginObject object = request("alice", c.context, "alice-pw", "ACME", c.server);
        ScriptedConfirm confirm;
        krnLoginEngine engine;
        engine.setConfirm(&confirm);

        // Stays empty when nothing is thrown, so the comparison below fails with a readable value
        // instead of passing by default.
        std::optional<int> code;
        try {
            engine.doLoginOperation(&object);
        } catch (const bcpException& e) {
            code = e.getCode();
        }

        EXPECT_EQ(code, std::optional<int>(tvcNetworkBusyCode));
        // A fault still queued means the engine never called the operation. The row would then
        // test nothing.
        EXPECT_FALSE(here.net().store().takeFault(c.busyOperation).has_value()) << "the step was not reached";
        EXPECT_EQ(here.loggedName("ACME"), "");
        EXPECT_EQ(here.connectionState("FS1"), -1);
        EXPECT_EQ(object.getLoggedUserName(), "");
        EXPECT_TRUE(confirm.asked().empty());
    }
}

// A server login records nothing in the request's logged name and connects no tree, yet
// authenticates the connection.
TEST_F(LoginEngineTest, serverLoginStoresNoLoggedUserName) {
    absLoginObject object = request("alice", "Sales.Acme", "alice-pw", "", "FS1");
    engine.doLoginOperation(&object);
    EXPECT_EQ(object.getLoggedUserName(), "");
    EXPECT_EQ(station.connectionState("FS1"), BCP::AUTHENTICATED_TO_SERVER);
    EXPECT_TRUE(QDS::getConnectedTrees().empty());
}

// Without the setting, a dotted name is split as a context path and refused with 35306, not a user
// object.
TEST_F(LoginEngineTest, dotsInUserNamesAreEscapedWhenAllowed) {
    absLoginObject refused = request("j.doe", "Sales.Acme", "jdoe-pw", "ACME", "");
    const auto failure = failureOf([&] { engine.doLoginOperation(&refused); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getCode(), 35306);

    // A second engine is built after the file is written, and it logs in the dotted name.
    tvctest::writeFile(station.net().path("/etc/opt/tarvex/tvc/login.conf"), "Allow_Dots_In_Username=yes\n");
    krnLoginEngine dotted;
    absLoginObject object = request("j.doe", "Sales.Acme", "jdoe-pw", "ACME", "");
    dotted.doLoginOperation(&object);
    // The dot is escaped with a backslash so it stays part of the name. The C++ literal "j\\.doe"
    // holds one backslash, giving j\.doe.Sales.Acme.
    EXPECT_EQ(object.getLoggedUserName(), "j\\.doe.Sales.Acme");
}

// Clearing happens before the login attempt. Two trees are logged in, then a wrong-password
// request with clearing fails with code 2, and still every tree and both servers are gone.
TEST_F(LoginEngineTest, clearingConnectionsLogsOutEvenWhenTheLoginFails) {
    loginQuietly(request("olga", "Other", "olga-pw", "OTHER", ""));
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    ASSERT_EQ(QDS::getConnectedTrees().size(), 2u);

    absLoginObject object = request("admin", "Acme", "wrong", "ACME", "");
    object.setClearConnections(true);
    const auto failure = failureOf([&] { engine.doLoginOperation(&object); });

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getCode(), 2);
    EXPECT_TRUE(QDS::getConnectedTrees().empty());
    EXPECT_EQ(station.connectionCount("FS1"), 0);
    EXPECT_EQ(station.connectionCount("OS1"), 0);
    EXPECT_TRUE(confirm.asked().empty());
}

// The request is checked for completeness before any clearing. An empty user is refused while the
// earlier tree login stays in place.
TEST_F(LoginEngineTest, incompleteRequestsAreRefusedBeforeAnythingIsLoggedOut) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    absLoginObject object = request("", "", "", "ACME", "");
    object.setClearConnections(true);
    EXPECT_TRUE(failureOf([&] { engine.doLoginOperation(&object); }));
    EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
}

// ---------------------------------------------------------------------------
// Already logged in as somebody else

struct AlreadyLoggedInCase {
    const char* name;
    const char* user;
    const char* context;
    const char* password;
    // False detaches the confirm for the call, to show that without one nothing is asked and the
    // login proceeds.
    bool confirmAttached;
    int answer;        // 0: no question expected
    int code;          // -1: the login goes through
    const char* after; // the tree's login afterwards
};

class AlreadyLoggedInToTreeTest : public LoginEngineTest, public ::testing::WithParamInterface<AlreadyLoggedInCase> {};

// The first login is made as alice to ACME. The second request names the tree in lower case, so
// the engine must match trees case-insensitively to notice the existing login.
TEST_P(AlreadyLoggedInToTreeTest, asksBeforeEndingTheOtherLogin) {
    const AlreadyLoggedInCase& c = GetParam();
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    // Scripts the answer to the next question. With 0, nothing is scripted and no question may be
    // asked.
    if (c.answer)
        confirm.answer(c.answer);
    engine.setConfirm(c.confirmAttached ? &confirm : nullptr);

    absLoginObject object = request(c.user, c.context, c.password, "acme", "");
    const auto failure = failureOf([&] { engine.doLoginOperation(&object); });

    if (c.code == -1) {
        EXPECT_FALSE(failure) << failure->getDescription();
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->getCode(), c.code);
        EXPECT_EQ(failure->getDescription(), "User does not want to login");
    }
    EXPECT_EQ(station.loggedName("ACME"), c.after);
    if (c.answer) {
        ASSERT_EQ(confirm.asked().size(), 1u);
        const auto& q = confirm.asked()[0];
        // The tree is named as typed ("acme"). Both user names appear in lower case, as the engine
        // compares them.
        EXPECT_EQ(q.text, "You are already logged in to the Tree acme as user alice.sales.acme\nDo you still want "
                          "to login as admin.acme? [Answering yes will terminate the existing connection]");
        EXPECT_EQ(q.caption, "Confirmation");
        EXPECT_EQ(q.kind, IConfirm::KindInformation);
        EXPECT_EQ(q.buttons, Yes | No);
    } else {
        EXPECT_TRUE(confirm.asked().empty());
    }
}

// Cancel, from closing the box, is treated like No: code 3 and the old login kept. The same user
// typed in other case counts as the same login and is not asked about.
const AlreadyLoggedInCase treeCases[] = {
    {"yesEndsTheOtherLogin", "admin", "Acme", "admin-pw", true, Yes, -1, "admin.Acme"},
    {"noKeepsIt", "admin", "Acme", "admin-pw", true, No, 3, "alice.Sales.Acme"},
    {"closingTheBoxKeepsIt", "admin", "Acme", "admin-pw", true, Cancel, 3, "alice.Sales.Acme"},
    {"sameUserInOtherCaseIsNotAsked", "ALICE", "SALES.ACME", "alice-pw", true, 0, -1, "alice.Sales.Acme"},
    {"withoutConfirmNothingIsAsked", "admin", "Acme", "admin-pw", false, 0, -1, "admin.Acme"},
};

INSTANTIATE_TEST_SUITE_P(Table, AlreadyLoggedInToTreeTest, ::testing::ValuesIn(treeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Yes ends the other tree login together with connections authenticated through it. Alpha was
// connected through the tree login and must be closed.
TEST_F(LoginEngineTest, agreeingToEndTheOtherLoginClosesTheTreesConnections) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    loginQuietly(request("alice", "Sales.Acme", "", "", "Alpha")); // through the tree login
    ASSERT_EQ(station.connectionState("Alpha"), BCP::AUTHENTICATED_BY_TREE);
    confirm.answer(Yes);

    absLoginObject object = request("admin", "Acme", "admin-pw", "ACME", "");
    engine.doLoginOperation(&object);

    EXPECT_EQ(station.connectionCount("Alpha"), 0);
    EXPECT_EQ(station.loggedName("ACME"), "admin.Acme");
}

// Logging in to a server of a tree another user is logged in to ends that
// tree login with every connection authenticated through it, so none is left
// authenticated through a tree that is no longer logged in.
TEST_F(LoginEngineTest, agreeingToEndTheTreeLoginForAServerLeavesNoConnectionOfIt) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    loginQuietly(request("alice", "Sales.Acme", "", "", "Alpha")); // through the tree login
    ASSERT_EQ(station.connectionState("Alpha"), BCP::AUTHENTICATED_BY_TREE);
    confirm.answer(Yes);

    // FS1 belongs to the tree already logged in as alice, so the server login leads to the tree
    // question.
    absLoginObject object = request("admin", "Acme", "admin-pw", "", "FS1");
    engine.doLoginOperation(&object);

    EXPECT_EQ(confirm.asked().size(), 1u);
    EXPECT_EQ(station.loggedName("ACME"), "");
    EXPECT_EQ(station.connectionCount("Alpha"), 0);
    EXPECT_EQ(station.connectionState("FS1"), BCP::AUTHENTICATED_TO_SERVER);
}

// A connection still authenticated through a tree login another program ended
// has nobody to ask about: the server login goes over it.
TEST_F(LoginEngineTest, aServerLeftAuthenticatedThroughAnEndedTreeLoginIsLoggedInWithoutAQuestion) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    loginQuietly(request("alice", "Sales.Acme", "", "", "Alpha"));
    {
        QDS::qdsContext context(0);
        context.setTree("ACME");
        context.Logout();
    }
    ASSERT_EQ(station.connectionState("Alpha"), BCP::AUTHENTICATED_BY_TREE);

    // A mutable string, because the login methods may wipe the caller's password (see the password
    // tests).
    std::string password = "admin-pw";
    const auto failure = failureOf([&] { engine.LoginToServer("admin", "Acme", password, "Alpha"); });

    EXPECT_FALSE(failure) << failure->getDescription();
    EXPECT_TRUE(confirm.asked().empty());
    EXPECT_EQ(station.connectionState("Alpha"), BCP::AUTHENTICATED_TO_SERVER);
}

struct ServerAlreadyCase {
    const char* name;
    bool treeLogin; // the first login: through the tree (state 2) or to the server (state 1)
    const char* user;
    const char* context;
    const char* password;
    int answer;
    const char* question;
    int code;
    const char* description;
    const char* treeAfter;
};

class AlreadyLoggedInToServerTest : public LoginEngineTest, public ::testing::WithParamInterface<ServerAlreadyCase> {};

TEST_P(AlreadyLoggedInToServerTest, followsTheConnectionsState) {
    const ServerAlreadyCase& c = GetParam();
    if (c.treeLogin)
        loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    else
        loginQuietly(request("alice", "Sales.Acme", "alice-pw", "", "FS1"));
    // With a tree login, FS1 is authenticated through the tree (2). With a server login, it is
    // authenticated to the server (1).
    ASSERT_EQ(station.connectionState("FS1"), c.treeLogin ? 2 : 1);
    if (c.answer)
        confirm.answer(c.answer);

    std::string password = c.password;
    const auto failure = failureOf([&] { engine.LoginToServer(c.user, c.context, password, "FS1"); });

    if (c.code == -1) {
        EXPECT_FALSE(failure) << failure->getDescription();
        // Any positive state passes. Which authenticated state the login leaves depends on the
        // path taken.
        EXPECT_GT(station.connectionState("FS1"), 0);
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->getCode(), c.code);
        EXPECT_EQ(failure->getDescription(), c.description);
        // A declined question must leave FS1 in the state the first login gave it.
        EXPECT_EQ(station.connectionState("FS1"), c.treeLogin ? 2 : 1);
    }
    EXPECT_EQ(station.loggedName("ACME"), c.treeAfter);
    if (*c.question) {
        ASSERT_EQ(confirm.asked().size(), 1u);
        EXPECT_EQ(confirm.asked()[0].text, c.question);
        EXPECT_EQ(confirm.asked()[0].caption, "Confirmation");
        EXPECT_EQ(confirm.asked()[0].buttons, Yes | No);
    } else {
        EXPECT_TRUE(confirm.asked().empty());
    }
}

// The tree name comes from the server's tree and keeps its case, while the user names are
// lower-cased. The server question below shows the new name as typed.
const char* const TreeQuestion = "You are already logged in to the Tree ACME as user alice.sales.acme\nDo you still "
                                 "want to login as admin.acme? [Answering yes will terminate the existing connection]";
const char* const ServerQuestion = "You are already logged in to the server FS1\nDo you still want to login as "
                                   "admin.Acme?";

// A tree login is not asked about for the same user in other case, but a server login is asked
// even for the same user. The two decline texts differ ("declined to log in" and "declined log
// in") and are pinned exactly.
const ServerAlreadyCase serverCases[] = {
    {"treeYesEndsTheDirectoryLogin", true, "admin", "Acme", "admin-pw", Yes, TreeQuestion, -1, "", ""},
    {"treeNoKeepsIt", true, "admin", "Acme", "admin-pw", No, TreeQuestion, 3,
     "User has declined to log in to the server", "alice.Sales.Acme"},
    {"treeClosingTheBoxKeepsIt", true, "admin", "Acme", "admin-pw", Cancel, TreeQuestion, 3,
     "User has declined to log in to the server", "alice.Sales.Acme"},
    {"treeSameUserIsNotAsked", true, "Alice", "sales.acme", "alice-pw", 0, "", -1, "", "alice.Sales.Acme"},
    {"serverYesLogsInOverIt", false, "admin", "Acme", "admin-pw", Yes, ServerQuestion, -1, "", ""},
    {"serverNoKeepsIt", false, "admin", "Acme", "admin-pw", No, ServerQuestion, 3,
     "User has declined log in to the server", ""},
    {"serverClosingTheBoxKeepsIt", false, "admin", "Acme", "admin-pw", Cancel, ServerQuestion, 3,
     "User has declined log in to the server", ""},
    {"serverSameUserIsAskedToo", false, "alice", "Sales.Acme", "alice-pw", Yes,
     "You are already logged in to the server FS1\nDo you still want to login as alice.Sales.Acme?", -1, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, AlreadyLoggedInToServerTest, ::testing::ValuesIn(serverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// When the directory cannot canonicalise the current user, the tree login
// compares with an empty name and so asks; the server login keeps the names
// as they were, which still match for the same user.
TEST_F(LoginEngineTest, canonicalisingFailuresAreTracedAndDecideTheQuestion) {
    struct {
        const char* name;
        bool treeLogin;
        int answers; // questions expected
    } cases[] = {{"tree", true, 1}, {"server", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
        // Declared inside the loop, so each iteration counts only its own trace lines.
        TraceCapture trace;
        station.net().store().addFault("CanonicalizeName", 0xFE0D);
        ScriptedConfirm answers({No});
        engine.setConfirm(&answers);
        std::string password = "alice-pw";

        const auto failure = failureOf([&] {
            if (c.treeLogin)
                engine.LoginToTree("ALICE", "SALES.ACME", password, "acme");
            else
                engine.LoginToServer("ALICE", "SALES.ACME", password, "FS1");
        });

        EXPECT_EQ(trace.matching("Canonicalize Name Error : ").size(), 1u);
        ASSERT_EQ(answers.asked().size(), static_cast<std::size_t>(c.answers));
        // The tree question shows the stored login and an empty name after "login as". The
        // scripted No then ends the call with code 3.
        if (c.treeLogin) {
            EXPECT_EQ(answers.asked()[0].text,
                      "You are already logged in to the Tree acme as user alice.Sales.Acme\nDo you still want to login "
                      "as ? [Answering yes will terminate the existing connection]");
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->getCode(), 3);
        } else {
            EXPECT_FALSE(failure) << failure->getDescription();
        }
        EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
        // Reattached before the scripted confirm goes out of scope, so the engine never points at
        // a destroyed object. Logging out resets the tree for the next iteration.
        engine.setConfirm(&confirm);
        engine.logoutAllTrees();
    }
}

// ---------------------------------------------------------------------------
// Grace logins

struct GraceCase {
    const char* name;
    const char* user;
    const char* server; // "" for a tree login
    int answer;
    bool changeRequested;
};

class GraceLoginTest : public LoginEngineTest, public ::testing::WithParamInterface<GraceCase> {};

// Grace questions differ by user. The user bob still has grace logins left after this login, while
// the user gina uses the last one.
TEST_P(GraceLoginTest, asksWhetherToChangeThePassword) {
    const GraceCase& c = GetParam();
    const std::string user = c.user;
    const std::string password = user + "-pw";
    if (*c.server) {
        // The directory tells the grace logins left to the user it is logged
        // in as: the server login comes on top of a tree login, which used
        // one grace login that is given back here.
        loginQuietly(request(user, "Sales.Acme", password, "ACME", ""));
        // The user bob gets 2 and gina gets 1. After the server login uses one, the questions read
        // 1 and 0 remaining, the same as on the tree path.
        const auto result =
            station.net().runTool({"set", "grace-logins", user + ".Sales.Acme", user == "bob" ? "2" : "1"});
        ASSERT_EQ(result.status, 0) << result.err;
    }
    confirm.answer(c.answer);
    // The tree is left empty when a server is given, so the server path is taken.
    absLoginObject object = request(user, "Sales.Acme", password, *c.server ? "" : "ACME", c.server);

    engine.doLoginOperation(&object);

    // Only a Yes, or any answer to the last-grace-login notice, sets the change-password request.
    EXPECT_EQ(engine.isChangePasswordRequested(), c.changeRequested);
    ASSERT_EQ(confirm.asked().size(), 1u);
    const auto& q = confirm.asked()[0];
    EXPECT_EQ(q.caption, "Tarvex Password Expired:");
    if (user == "bob") {
        EXPECT_EQ(q.text, "You have 1 grace login attempt(s) remaining.\nYou will need to change password before it "
                          "expires\nDo you want to change your password now?.\n");
        EXPECT_EQ(q.kind, IConfirm::KindInformation);
        EXPECT_EQ(q.buttons, Cancel | Yes | No);
    } else {
        EXPECT_EQ(q.text, "You have 0 grace login attempt(s) remaining.\nPlease change your password now in order to "
                          "avoid being locked out.\n");
        EXPECT_EQ(q.kind, IConfirm::KindQuestion);
        EXPECT_EQ(q.buttons, Ok);
    }
}

// With grace logins left, Cancel, Yes and No are offered, and only Yes requests a change. At the
// last grace login, only Ok is offered and a change is requested whatever the answer, even when
// the box is closed.
const GraceCase graceCases[] = {
    {"treeYes", "bob", "", Yes, true},
    {"treeNo", "bob", "", No, false},
    {"treeClosed", "bob", "", Cancel, false},
    {"treeLastGraceLogin", "gina", "", Ok, true},
    {"treeLastGraceLoginClosed", "gina", "", Cancel, true},
    {"serverYes", "bob", "Alpha", Yes, true},
    {"serverNo", "bob", "Alpha", No, false},
    {"serverLastGraceLogin", "gina", "Alpha", Ok, true},
};

INSTANTIATE_TEST_SUITE_P(Table, GraceLoginTest, ::testing::ValuesIn(graceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the network has logged the user in, a later step that fails is traced,
// never reported as a failed login, and an expired password is still asked
// about. Each step's call fails twice: the earlier call of the same kind
// tolerates its failure by design.
struct AfterLoginCase {
    const char* name;
    const char* user;
    const char* server;
    const char* failingOperation;
    bool graceQuestion;
    const char* serverAfter;
};

class AfterLoginFailureTest : public LoginEngineTest, public ::testing::WithParamInterface<AfterLoginCase> {};

TEST_P(AfterLoginFailureTest, isTracedAndTheLoginStands) {
    const AfterLoginCase& c = GetParam();
    TraceCapture trace;
    station.net().store().addFault(c.failingOperation, 0x88FF);
    station.net().store().addFault(c.failingOperation, 0x88FF);
    if (c.graceQuestion)
        confirm.answer(Yes);
    const std::string user = c.user;
    // The tree is always ACME. A row with a server sends both, which leads to the tree path with
    // the server resolved afterwards.
    absLoginObject object = request(user, "Sales.Acme", user + "-pw", "ACME", c.server);

    const auto failure = failureOf([&] { engine.doLoginOperation(&object); });

    EXPECT_FALSE(failure) << failure->getDescription();
    EXPECT_EQ(station.loggedName("ACME"), user + ".Sales.Acme");
    EXPECT_EQ(object.getLoggedUserName(), user + ".Sales.Acme");
    EXPECT_EQ(object.getServer(), c.serverAfter);
    EXPECT_EQ(confirm.asked().size(), c.graceQuestion ? 1u : 0u);
    EXPECT_EQ(engine.isChangePasswordRequested(), c.graceQuestion);
    // The injected code appears in hex in the traced message, which shows the later step's failure
    // was traced, not swallowed silently.
    EXPECT_FALSE(trace.matching("Code: 88FF").empty());
}

// When the name cannot be resolved after a grace login, the question is still asked. When the
// tree's server cannot be opened, the request keeps OS1 as typed, instead of the FS1 that
// serverOfAnotherTree gets.
const AfterLoginCase afterLoginCases[] = {
    {"treeNameNotResolvedAfterAGraceLogin", "bob", "", "ResolveTree", true, ""},
    {"serverOfTheTreeNotOpened", "alice", "OS1", "OpenConnByName", false, "OS1"},
};

INSTANTIATE_TEST_SUITE_P(Table, AfterLoginFailureTest, ::testing::ValuesIn(afterLoginCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The grace question is asked on the server path even with no prior tree login.
TEST_F(LoginEngineTest, serverLoginWithoutATreeLoginAsksTheGraceQuestionToo) {
    confirm.answer(Yes);
    absLoginObject object = request("bob", "Sales.Acme", "bob-pw", "", "Alpha");

    engine.doLoginOperation(&object);

    EXPECT_TRUE(engine.isChangePasswordRequested());
    ASSERT_EQ(confirm.asked().size(), 1u);
    EXPECT_EQ(confirm.asked()[0].caption, "Tarvex Password Expired:");
    EXPECT_NE(confirm.asked()[0].text.find("grace login attempt(s) remaining"), std::string::npos);
}

// The Yes scripted here sets the change request. A null login object is refused before the flag is
// cleared, and the next real login clears it.
TEST_F(LoginEngineTest, theNextPlainLoginClearsThePasswordChangeRequest) {
    confirm.answer(Yes);
    absLoginObject bob = request("bob", "Sales.Acme", "bob-pw", "ACME", "");
    engine.doLoginOperation(&bob);
    ASSERT_TRUE(engine.isChangePasswordRequested());

    const auto failure = failureOf([&] { engine.doLoginOperation(nullptr); });
    ASSERT_TRUE(failure);
    // Assertions surface as engine exceptions with code -777 and the asserted expression as text.
    EXPECT_EQ(failure->getCode(), -777);
    EXPECT_EQ(failure->getDescription(), "Assertion: aLoginObject != __null");
    EXPECT_TRUE(engine.isChangePasswordRequested()) << "refused before the flag is touched";

    absLoginObject olga = request("olga", "Other", "olga-pw", "OTHER", "");
    engine.doLoginOperation(&olga);
    EXPECT_FALSE(engine.isChangePasswordRequested());
}

// Without a confirm, the grace question fails an assertion inside the engine. That failure is
// traced, and the login stands with no change requested.
TEST_F(LoginEngineTest, graceQuestionWithoutConfirmIsTracedAndTheLoginStands) {
    TraceCapture trace;
    engine.setConfirm(nullptr);
    absLoginObject object = request("bob", "Sales.Acme", "bob-pw", "ACME", "");

    engine.doLoginOperation(&object);

    EXPECT_EQ(station.loggedName("ACME"), "bob.Sales.Acme");
    EXPECT_FALSE(engine.isChangePasswordRequested());
    // FFFFFCF7 is -777 printed as a 32-bit two's-complement hex value, the same code the other
    // assertions carry.
    EXPECT_EQ(trace.matching("Exception: Code: FFFFFCF7 Description: Assertion: this->m_Confirm != __null").size(), 1u);
}

// ---------------------------------------------------------------------------
// Passwords

TEST_F(LoginEngineTest, loginsWipeTheCallersPasswordOnceTheNetworkHadIt) {
    // wiped marks whether the network received the password. A wrong password is still wiped. A
    // refusal before the login call, such as an unknown user or tree, leaves it intact.
    struct {
        const char* user;
        const char* password;
        const char* tree;
        const char* server;
        bool wiped;
    } cases[] = {
        {"alice", "alice-pw", "ACME", "", true},     {"alice", "wrong-pw", "ACME", "", true},
        {"zed", "zed-pw", "ACME", "", false},        // no user object: refused before the login call
        {"alice", "alice-pw", "NOWHERE", "", false}, // no such tree
        {"alice", "alice-pw", "", "FS1", true},      {"alice", "wrong-pw", "", "FS1", true},
        {"alice", "alice-pw", "", "NOSRV", true}, // the connection failed and is mapped
        {"zed", "zed-pw", "", "FS1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.password + " " + c.tree + c.server);
        // Detached so no case can be held up by a question. logoutAllTrees at the end of each
        // iteration gives every case a fresh start.
        engine.setConfirm(nullptr);
        std::string password = c.password;
        failureOf([&] {
            if (*c.server)
                engine.LoginToServer(c.user, "Sales.Acme", password, c.server);
            else
                engine.LoginToTree(c.user, "Sales.Acme", password, c.tree);
        });
        // The leftover text is streamed so a wrongly kept password shows in the failure.
        EXPECT_EQ(password.empty(), c.wiped) << password;
        engine.logoutAllTrees();
    }
}

// The request's own password is not wiped by the engine. Neither the text that logged in nor the
// one that failed may appear in any trace line.
TEST_F(LoginEngineTest, theRequestKeepsItsPasswordAndNoTraceShowsIt) {
    TraceCapture trace;
    absLoginObject object = request("alice", "Sales.Acme", "Pa55-in-trace?", "ACME", "");
    // Replaced before the login. The first text is then used only by the failing request below.
    object.setPassword("alice-pw");
    engine.doLoginOperation(&object);
    absLoginObject failing = request("alice", "Sales.Acme", "Pa55-in-trace?", "ACME", "");
    failureOf([&] { engine.doLoginOperation(&failing); });

    EXPECT_EQ(object.getPassword(), "alice-pw") << "its owner wipes it after the credential store and scripts";
    EXPECT_FALSE(trace.messages().empty());
    EXPECT_TRUE(trace.matching("Pa55-in-trace?").empty());
    EXPECT_TRUE(trace.matching("alice-pw").empty());
}

TEST_F(LoginEngineTest, changingThePasswordWipesBothTextsOnlyAfterSuccess) {
    loginQuietly(request("frank", "Sales.Acme", "frank-pw", "ACME", ""));
    // Names the tree and the logged-in user whose password is changed.
    const absTree tree("ACME", "frank.Sales.Acme");

    struct {
        const char* oldPassword;
        const char* newPassword;
        int code; // 0: success
    } cases[] = {
        {"frank-pw", "short", 0x89D8},
        {"frank-pw", "frank-old", 0x89D7},
        {"not-mine", "frank-new1", 0xFD63},
        {"frank-pw", "frank-new1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newPassword);
        std::string oldPassword = c.oldPassword;
        std::string newPassword = c.newPassword;
        int code = 0;
        try {
            engine.doChangePassword(tree, oldPassword, newPassword);
        } catch (const bcpException& e) {
            // Only the low 16 bits are compared, so a code carried sign-extended, such as
            // 0xFFFF89D8, matches 0x89D8.
            code = e.getCode() & 0xFFFF;
        }
        EXPECT_EQ(code, c.code);
        // Both texts are wiped on success only. A refused change leaves them for the caller to
        // retry.
        EXPECT_EQ(oldPassword.empty(), c.code == 0);
        EXPECT_EQ(newPassword.empty(), c.code == 0);
    }

    std::string password = "frank-new1";
    // The new password logs in, and LoginToTree returns the logged name.
    EXPECT_EQ(engine.LoginToTree("frank", "Sales.Acme", password, "ACME"), "frank.Sales.Acme");
}

TEST_F(LoginEngineTest, passwordChangeOfAConnectionIsNotImplemented) {
    // A default absConnection is enough, because this overload refuses every call.
    const auto failure = failureOf([&] { engine.doChangePassword(absConnection()); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getCode(), -777);
    EXPECT_EQ(failure->getDescription(), "Change password for connection is not implemented yet.");
}

// Empty tree or user names are refused by assertion before the store is used, and the password
// text is left intact.
TEST_F(LoginEngineTest, credentialStoreRefusesEmptyNamesBeforeTouchingIt) {
    std::string password = "secret";
    const auto noTree = failureOf([&] { engine.SavePasswordInVosa("", password, "alice"); });
    const auto noUser = failureOf([&] { engine.SavePasswordInVosa("ACME", password, ""); });
    const auto noTreeToRead = failureOf([&] { engine.GetUserFromVosa(""); });
    ASSERT_TRUE(noTree && noUser && noTreeToRead);
    EXPECT_EQ(noTree->getDescription(), "Assertion: aTree.size()!=0");
    EXPECT_EQ(noUser->getDescription(), "Assertion: aUser.size()!=0");
    EXPECT_EQ(noTreeToRead->getDescription(), "Assertion: aTree.size()!=0");
    EXPECT_EQ(noUser->getCode(), -777);
    EXPECT_EQ(password, "secret");
}

// ---------------------------------------------------------------------------
// Who is logged in

TEST_F(LoginEngineTest, loggedUserComesFromTheTreeOrTheServersTree) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    struct {
        const char* treeName;
        const char* serverName;
        const char* treeAfter;
    } cases[] = {{"ACME", "", "ACME"}, {"acme", "OS1", "ACME"}, {"", "FS1", "ACME"}};
    for (const auto& c : cases) {
        // Starts with a sentinel so the test shows the engine overwrites the tree name in every
        // case.
        std::string tree = "unchanged";
        std::string user;
        engine.getLoggedUser(c.treeName, c.serverName, tree, user);
        EXPECT_EQ(tree, c.treeAfter);
        EXPECT_EQ(user, "alice.Sales.Acme");
    }
}

// ---------------------------------------------------------------------------
// Logout

TEST_F(LoginEngineTest, logoutAllTreesEndsEveryTreeLoginWithoutAsking) {
    // Called with nothing logged in, it must not throw.
    engine.logoutAllTrees(); // nothing to do
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    loginQuietly(request("alice", "Sales.Acme", "", "", "Alpha"));
    loginQuietly(request("olga", "Other", "olga-pw", "OTHER", ""));

    engine.logoutAllTrees();

    EXPECT_TRUE(QDS::getConnectedTrees().empty());
    EXPECT_EQ(station.connectionCount("FS1"), 0);
    EXPECT_EQ(station.connectionCount("Alpha"), 0);
    EXPECT_EQ(station.connectionCount("OS1"), 0);
    EXPECT_TRUE(confirm.asked().empty());
}

// Picks the first connected reference whose server name matches exactly, case included. Returns an
// empty connection after recording a failure when there is none.
absConnection connectionTo(const std::string& server) {
    for (const BCP::bcpConnectionRef& reference : BCP::getConnectedReferences()) {
        if (reference.getServerName() == server) {
            absConnection connection;
            connection.setServer(server);
            connection.setConnRef(reference.getReference());
            return connection;
        }
    }
    ADD_FAILURE() << "no connection to " << server;
    return absConnection();
}

struct LastConnectionCase {
    const char* name;
    bool treeLogin;
    int answer;
    bool closed;
};

class LastConnectionTest : public LoginEngineTest, public ::testing::WithParamInterface<LastConnectionCase> {};

// FS1 is the tree's only connection, so closing it means leaving the tree, and the user is asked
// first.
TEST_P(LastConnectionTest, isClosedOnlyAfterTheUserAgreedToLeaveTheTree) {
    const LastConnectionCase& c = GetParam();
    if (c.treeLogin)
        loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    else
        loginQuietly(request("alice", "Sales.Acme", "alice-pw", "", "FS1"));
    // Captured before the call so a declined logout can be checked for leaving FS1 exactly as it
    // was.
    const int stateBefore = station.connectionState("FS1");
    confirm.answer(c.answer);

    const auto failure = failureOf([&] { engine.doLogoutOperation(connectionTo("FS1")); });

    if (!c.treeLogin) {
        // A login to the server alone: no login to the tree needs the connection.
        EXPECT_TRUE(confirm.asked().empty());
        EXPECT_FALSE(failure);
        EXPECT_EQ(station.connectionCount("FS1"), 0);
        return;
    }
    ASSERT_EQ(confirm.asked().size(), 1u);
    EXPECT_EQ(confirm.asked()[0].text,
              "This connection must be maintained for eVantry use on tree ACME.\n It can only be removed after "
              "logging out of eVantry on the tree.\n\nDo you wish to logout of eVantry on the ACME now?");
    EXPECT_EQ(confirm.asked()[0].caption, "Tarvex Service:");
    EXPECT_EQ(confirm.asked()[0].buttons, Cancel | Yes | No);
    if (c.closed) {
        EXPECT_FALSE(failure);
        EXPECT_EQ(station.connectionCount("FS1"), 0);
        EXPECT_EQ(station.loggedName("ACME"), "");
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->getCode(), 3);
        EXPECT_EQ(failure->getDescription(), "User has declined to log out");
        // Nothing was logged out before the answer, the server login included.
        EXPECT_EQ(station.connectionState("FS1"), stateBefore);
        EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");
    }
}

// Cancel, from closing the box, declines like No.
const LastConnectionCase lastConnectionCases[] = {
    {"treeYes", true, Yes, true},
    {"treeNo", true, No, false},
    {"treeClosedBox", true, Cancel, false},
    // Would the user be asked, No would keep the connection.
    {"serverLoginAlone", false, No, true},
};

INSTANTIATE_TEST_SUITE_P(Table, LastConnectionTest, ::testing::ValuesIn(lastConnectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Alpha closes without a question because FS1 still serves the tree.
TEST_F(LoginEngineTest, connectionsBesideOthersOfTheirTreeCloseWithoutAQuestion) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    loginQuietly(request("alice", "Sales.Acme", "", "", "Alpha"));

    engine.doLogoutOperation(connectionTo("Alpha"));

    EXPECT_EQ(station.connectionCount("Alpha"), 0);
    EXPECT_EQ(station.connectionState("FS1"), BCP::AUTHENTICATED_BY_TREE);
    EXPECT_EQ(station.loggedName("ACME"), "alice.Sales.Acme");

    // With false passed to the reference overload, even the tree's last connection, FS1, closes
    // without a question.
    engine.doLogoutOperation(BCP::bcpConnectionRef(connectionTo("FS1").getConnRef()), false);
    EXPECT_EQ(station.connectionCount("FS1"), 0);
    EXPECT_TRUE(confirm.asked().empty());
}

// An open but unauthenticated connection (state 0) and a reference that no longer exists are both
// ignored. Neither call is wrapped in failureOf, so an exception from either fails the test.
TEST_F(LoginEngineTest, unauthenticatedConnectionsAreLeftAlone) {
    BCP::bcpConnection2 open(0, 0);
    open.OpenConnByName("Alpha", 0x8000, 8, 0x8000);
    ASSERT_EQ(station.connectionState("Alpha"), 0);

    engine.doLogoutOperation(BCP::bcpConnectionRef(open.getReference()), true);
    engine.doLogoutOperation(BCP::bcpConnectionRef(999999), true); // gone: its state cannot be read

    EXPECT_EQ(station.connectionCount("Alpha"), 1);
    EXPECT_TRUE(confirm.asked().empty());
}

// The lower-case tree name is resolved, and every connection of the tree is closed without asking,
// including fs3, which was named in lower case.
TEST_F(LoginEngineTest, treeLogoutResolvesTheNameAndClosesEveryConnection) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    loginQuietly(request("alice", "Sales.Acme", "", "", "fs3"));

    engine.doLogoutOperation(absTree("acme"), true);

    EXPECT_EQ(station.loggedName("ACME"), "");
    EXPECT_EQ(station.connectionCount("FS1"), 0);
    EXPECT_EQ(station.connectionCount("fs3"), 0);
    EXPECT_TRUE(confirm.asked().empty());
}

// Logging out of FS1 by server name reaches the same last-connection question, and No declines
// with code 3.
TEST_F(LoginEngineTest, serverLogoutAsksAsForTheTreesLastConnection) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    confirm.answer(No);
    const auto failure = failureOf([&] { engine.doLogoutOperation(absServer("FS1")); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getCode(), 3);
    EXPECT_EQ(confirm.asked().size(), 1u);
}

// Only the tree login ends; the FS1 connection stays open.
TEST_F(LoginEngineTest, internalLogoutEndsOnlyTheDirectoryLogin) {
    loginQuietly(request("alice", "Sales.Acme", "alice-pw", "ACME", ""));
    engine.doInternalLogout(absTree("ACME"));
    EXPECT_EQ(station.loggedName("ACME"), "");
    EXPECT_EQ(station.connectionCount("FS1"), 1);
}

// Both tree logouts assert on a default absTree before doing anything.
TEST_F(LoginEngineTest, logoutsOfANamelessTreeAreAssertions) {
    const auto tree = failureOf([&] { engine.doLogoutOperation(absTree(), true); });
    const auto internal = failureOf([&] { engine.doInternalLogout(absTree()); });
    ASSERT_TRUE(tree && internal);
    EXPECT_EQ(tree->getCode(), -777);
    EXPECT_EQ(tree->getDescription(), "Assertion: aTree.getTreeName().size()!=0");
    EXPECT_EQ(internal->getDescription(), "Assertion: aTree.getTreeName().size()!=0");
}

// ---------------------------------------------------------------------------
// Structure

TEST_F(LoginEngineTest, ownsAnOptionsEngineAndAConnectionAndRefusesASecondInitialisation) {
    // The connection already exists after construction, so a second Initialize fails its
    // assertion.
    EXPECT_TRUE(engine.iskrnOptionsEngineAttached());
    EXPECT_NE(engine.getConnection(), nullptr);
    const auto again = failureOf([&] { engine.Initialize(); });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getDescription(), "Assertion: this->m_pConnection==__null");

    // A freshly built engine has no confirm attached, and asking for it asserts.
    krnLoginEngine bare;
    EXPECT_FALSE(bare.isConfirmAttached());
    const auto noConfirm = failureOf([&] { bare.getConfirm(); });
    ASSERT_TRUE(noConfirm);
    EXPECT_EQ(noConfirm->getDescription(), "Assertion: this->m_Confirm != __null");
}

TEST(krnLoginEngineHolder, emptyHolderAsserts) {
    // An empty holder asserts when asked for its engine. FAIL ends the test if nothing is thrown.
    krnLoginEngineHolder holder;
    try {
        holder.getkrnLoginEngine();
        FAIL() << "no exception";
    } catch (const krnLoginEngineHolder::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: this->m_pkrnLoginEngine != __null");
        EXPECT_EQ(e.getRepositoryVersion(), "$Revision: 3338 $");
    }
}

} // namespace
