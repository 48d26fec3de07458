// Runs inside tests/support/with-keyring.sh: a private session bus with a real,
// unlocked gnome-keyring behind the Secret Service.
#include "tvcVOSA.h"

#include "ChildProcess.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

using tvctest::ChildProcess;
using tvctest::ScopedEnv;

namespace {

// One tree with the user and password saved for it; after a round trip the strings are compared
// byte for byte.
struct Credentials {
    std::string tree, user, password;
};

// Reads the item by its tree and user attributes through secret-tool, without tvcVOSA; the
// password comes back on standard output, and an empty string means no match, since the exit code
// is ignored.
std::string lookupWithSecretTool(const std::string& tree, const std::string& user) {
    std::string out;
    ChildProcess::run({"secret-tool", "lookup", "tree", tree, "user", user}, {}, &out);
    return out;
}

TEST(VosaStore, reachableInsideTheKeyringSession) {
    // Inside the keyring session the store must report itself enabled; the other tests here rely
    // on that.
    EXPECT_FALSE(tvcVOSA::isVosaDisabled());
}

TEST(VosaStore, savedCredentialsComeBackForTheirTree) {
    // Blanks, both kinds of quotes, shell metacharacters, backslashes and non-ASCII UTF-8 must all
    // come back unchanged, so any quoting on the way to the Secret Service must be undone exactly.
    const Credentials cases[] = {
        {"ROUNDTRIP_PLAIN", "alice.Sales.Acme", "s3cret"},
        {"ROUNDTRIP_BLANKS", "bob", "two words and \"quotes\" and 'single'"},
        {"ROUNDTRIP_SHELL", "carol", "$(touch /tmp/x) `id` ; \\ %2"},
        {"ROUNDTRIP_UTF8", "jürgen.müller", "pässwörd–€"},
    };
    tvcVOSA vosa;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(0, vosa.SaveCredentials(c.user, c.password, c.tree));
        // Seeded with "stale" so that a call returning 0 without writing the user is caught.
        std::string user = "stale";
        EXPECT_EQ(0, vosa.GetCredentials(c.tree, &user));
        EXPECT_EQ(c.user, user);
        std::string password;
        // ASSERT ends the case here, since the comparison below is meaningless without a found
        // password.
        ASSERT_TRUE(vosa.GetPassword(c.tree, c.user, &password));
        EXPECT_EQ(c.password, password);
    }
}

TEST(VosaStore, credentialsLiveInTheSecretServiceNotInTheProcess) {
    {
        tvcVOSA vosa;
        // The store object is destroyed before the lookup, so the item must persist in the Secret
        // Service itself.
        vosa.SaveCredentials("dave", "kept outside", "OUTSIDE_TREE");
    }
    // Another client of the same Secret Service finds the item under the documented attributes.
    EXPECT_EQ("kept outside", lookupWithSecretTool("OUTSIDE_TREE", "dave"));
}

TEST(VosaStore, anotherTreeIsSeparate) {
    tvcVOSA vosa;
    vosa.SaveCredentials("erin", "pw-one", "SEPARATE_ONE");
    std::string user = "stale";
    // A tree with nothing saved clears the user rather than leaving "stale"; the return value is
    // not checked here.
    vosa.GetCredentials("SEPARATE_TWO", &user);
    EXPECT_EQ("", user);
    std::string password;
    EXPECT_FALSE(vosa.GetPassword("SEPARATE_TWO", "erin", &password));
    EXPECT_EQ("", password);
}

TEST(VosaStore, savingAgainReplacesTheTreesUserAndPassword) {
    tvcVOSA vosa;
    vosa.SaveCredentials("frank", "first", "REPLACED_TREE");
    // A second save for the same tree under another user replaces the first item rather than
    // adding one, so frank's password is no longer found.
    vosa.SaveCredentials("grace", "second", "REPLACED_TREE");
    std::string user;
    vosa.GetCredentials("REPLACED_TREE", &user);
    EXPECT_EQ("grace", user);
    std::string password;
    EXPECT_FALSE(vosa.GetPassword("REPLACED_TREE", "frank", &password));
    ASSERT_TRUE(vosa.GetPassword("REPLACED_TREE", "grace", &password));
    EXPECT_EQ("second", password);
}

TEST(VosaStore, treeNamesIgnoreCaseUserNamesDoNot) {
    tvcVOSA vosa;
    vosa.SaveCredentials("Heidi", "pw", "Mixed_Case_Tree");
    // All three spellings of the tree must find the same user, while GetPassword below treats
    // "heidi" and "Heidi" as different users.
    for (const char* spelling : {"MIXED_CASE_TREE", "mixed_case_tree", "Mixed_Case_Tree"}) {
        std::string user;
        vosa.GetCredentials(spelling, &user);
        EXPECT_EQ("Heidi", user) << spelling;
    }
    std::string password;
    EXPECT_FALSE(vosa.GetPassword("mixed_case_tree", "heidi", &password));
    EXPECT_TRUE(vosa.GetPassword("mixed_case_tree", "Heidi", &password));
}

TEST(VosaStore, removedCredentialsAreGone) {
    tvcVOSA vosa;
    vosa.SaveCredentials("ivan", "pw", "REMOVED_TREE");
    // Removing with a lower-case spelling must remove the upper-case tree; removing the gone tree
    // again must not throw.
    vosa.RemoveCredentials("removed_tree");
    std::string user = "stale";
    vosa.GetCredentials("REMOVED_TREE", &user);
    EXPECT_EQ("", user);
    EXPECT_EQ("", lookupWithSecretTool("REMOVED_TREE", "ivan"));
    EXPECT_NO_THROW(vosa.RemoveCredentials("REMOVED_TREE"));
}

TEST(VosaStore, passwordNeverReachesTheTrace) {
    const std::string secret = "Tr4ce-Must-Not-Show";
    // The store's calls run in the inner scope so that all its trace output, its destruction
    // included, falls within the capture.
    tvctest::TraceCapture trace;
    {
        tvcVOSA vosa;
        vosa.SaveCredentials("judy", secret, "TRACED_TREE");
        std::string password;
        ASSERT_TRUE(vosa.GetPassword("TRACED_TREE", "judy", &password));
        std::string user;
        vosa.GetCredentials("TRACED_TREE", &user);
    }
    // The user name must appear, which shows tracing was on, so the absence of the secret below is
    // meaningful.
    EXPECT_FALSE(trace.matching("judy").empty()) << "the calls are traced";
    EXPECT_TRUE(trace.matching(secret).empty());
}

TEST(VosaStore, busSocketOfTheRuntimeFolderIsFoundWithoutAnAddress) {
    const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string prefix = "unix:path=";
    ASSERT_EQ(0u, address.find(prefix));
    // Takes the socket path between the prefix and the first comma, e.g. "unix:path=/run/b,guid=9"
    // gives "/run/b"; with no comma find returns npos and substr runs to the end.
    const std::string socket = address.substr(prefix.size(), address.find(',') - prefix.size());
    tvctest::TempDir runtime;
    // The store must find the same bus as XDG_RUNTIME_DIR/bus once DBUS_SESSION_BUS_ADDRESS is
    // unset below.
    ASSERT_EQ(0, ::symlink(socket.c_str(), runtime.file("bus").c_str()));
    ScopedEnv noAddress("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().c_str());

    EXPECT_FALSE(tvcVOSA::isVosaDisabled());
    tvcVOSA vosa;
    vosa.SaveCredentials("lena", "runtime-bus", "RUNTIME_BUS_TREE");
    std::string password;
    EXPECT_TRUE(vosa.GetPassword("RUNTIME_BUS_TREE", "lena", &password));
    EXPECT_EQ("runtime-bus", password);
}

TEST(VosaStore, markerFileSwitchesTheStoreOff) {
    tvctest::TempDir root;
    ScopedEnv sysroot("TVC_SYSROOT", root.path().c_str());
    tvctest::writeFile(root.file("etc/opt/tarvex/vosa/disabled"), "");
    // The marker path is resolved under TVC_SYSROOT, so this test's root switches the store off.
    EXPECT_EQ(root.file("etc/opt/tarvex/vosa/disabled"), tvcVOSA::disabledMarkerPath());
    EXPECT_TRUE(tvcVOSA::isVosaDisabled());
    tvcVOSA vosa;
    // try/catch rather than EXPECT_THROW, so that the exception's code can be checked too.
    try {
        vosa.SaveCredentials("kim", "pw", "SWITCHED_OFF_TREE");
        FAIL() << "stored although switched off";
    } catch (const tvcVOSA::Exception& e) {
        EXPECT_EQ(tvcVOSA::StoreSwitchedOff, e.getCode());
    }
    EXPECT_THROW(vosa.GetCredentials("SWITCHED_OFF_TREE", nullptr), tvcVOSA::Exception);
    // Nothing may have reached the Secret Service either.
    EXPECT_EQ("", lookupWithSecretTool("SWITCHED_OFF_TREE", "kim"));
}

} // namespace
