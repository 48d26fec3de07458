// The credential store of the login engine against a real Secret Service (run
// inside tests/support/with-keyring.sh).
#include "krnLoginEngine.h"
#include "loginTestSupport.h"
#include "tvcVOSA.h"

#include <gtest/gtest.h>

using tvctest::TraceCapture;

namespace {

class CredentialStoreTest : public ::testing::Test {
protected:
    // Skips every test when tvcVOSA reports itself disabled, so without a Secret Service these
    // tests are skipped rather than failed.
    void SetUp() override {
        if (tvcVOSA::isVosaDisabled())
            GTEST_SKIP() << "no Secret Service: run through with-keyring.sh";
    }

    // Members are built in declaration order, so the workstation's simulated network and its HOME
    // are in place before the engine is constructed.
    tvctest::LoginWorkstation station;
    krnLoginEngine engine;
};

TEST_F(CredentialStoreTest, savedCredentialsAreFoundPerTreeAndTheTextIsWiped) {
    TraceCapture trace;
    std::string password = "Stored-Secret 1";

    engine.SavePasswordInVosa("ACME", password, "alice.Sales.Acme");

    EXPECT_TRUE(password.empty());
    EXPECT_EQ(engine.GetUserFromVosa("ACME"), "alice.Sales.Acme");
    // A tree with no stored entry yields an empty user name, not an error.
    EXPECT_EQ(engine.GetUserFromVosa("OTHER"), "");
    std::string stored;
    ASSERT_TRUE(tvcVOSA().GetPassword("ACME", "alice.Sales.Acme", &stored));
    EXPECT_EQ(stored, "Stored-Secret 1");
    // No trace line may contain any part of the secret.
    EXPECT_TRUE(trace.matching("Stored-Secret").empty());
}

TEST_F(CredentialStoreTest, loginDialogSequenceStoresTheLoggedUser) {
    absLoginObject object;
    object.setUserName("alice");
    object.setContext("Sales.Acme");
    object.setPassword("alice-pw");
    object.setTree("acme");
    engine.doLoginOperation(&object);

    // As the login dialog does after a login that asks to store the password.
    std::string tree;
    std::string user;
    // getLoggedUser fills tree and user from the engine's login state. The entry is then found
    // under "ACME" and "acme" alike, although the request named "acme".
    engine.getLoggedUser(object.getTree(), object.getServer(), tree, user);
    std::string password = object.getPassword();
    engine.SavePasswordInVosa(tree, password, user);

    EXPECT_EQ(engine.GetUserFromVosa("acme"), "alice.Sales.Acme");
    std::string stored;
    ASSERT_TRUE(tvcVOSA().GetPassword("ACME", "alice.Sales.Acme", &stored));
    EXPECT_EQ(stored, "alice-pw");
}

} // namespace
