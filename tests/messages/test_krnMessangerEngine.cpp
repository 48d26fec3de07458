// The messaging business engine against the simulated network: who is logged
// in on a server, groups and their online members, sending to connections and
// to the console.
#include "bcpErrorCodes.h"
#include "krnMessangerEngine.h"
#include "messagingTestSupport.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Listed = std::vector<std::pair<std::string, int>>;

// Reduces any list of objects to name and connection number pairs in their order, so whole lists
// compare in one EXPECT_EQ.
template <class List> Listed listed(const List& objects) {
    Listed result;
    for (const auto& object : objects)
        result.emplace_back(object.getObjectName(), object.getConnectionNumber());
    return result;
}

// Every test logs in through FS1 and sends each engine call through that one connection.
class MessangerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        station.loginAlice();
        fs1 = station.connection("FS1");
    }
    tvctest::MessagingWorkstation station;
    absConnection fs1;
    krnMessangerEngine engine;
};

TEST_F(MessangerEngineTest, onlineObjectsListEveryLoggedInSlotByTypelessName) {
    struct Case {
        bool usersOnly;
        Listed expected;
    };
    // Slot 12 is in use with nobody logged in; Gateway is logged in but is no user object.
    const Case cases[] = {
        {false,
         {{"alice.Sales.Acme", 1},
          {"bob.Sales.Acme", 3},
          {"bob.Sales.Acme", 7},
          {"Gateway.Sales.Acme", 9},
          {"carol.Sales.Acme", 17}}},
        {true, {{"alice.Sales.Acme", 1}, {"bob.Sales.Acme", 3}, {"bob.Sales.Acme", 7}, {"carol.Sales.Acme", 17}}},
    };
    // The pairs come in slot order, 1, 3, 7, 9, 17. The users-only case drops only the Gateway
    // profile at 9, and slot 12 appears in neither case.
    for (const Case& c : cases)
        EXPECT_EQ(listed(engine.getOnlineObjects(fs1, c.usersOnly)), c.expected) << "usersOnly " << c.usersOnly;
}

TEST_F(MessangerEngineTest, aSlotThatCannotBeReadOrNamedIsLeftOutAndTheScanGoesOn) {
    struct Case {
        const char* failingOperation;
    };
    for (const Case c : {Case{"getLoggedInObjectInfo"}, Case{"MapIDToName"}}) {
        // Each pass adds a fault with code 0x8801 under one operation name. The expected list
        // misses only slot 1, so one failing read drops one slot and the scan goes on.
        station.store().addFault(c.failingOperation, 0x8801);
        // The first slot read (or named) is alice's own at 1.
        EXPECT_EQ(
            listed(engine.getOnlineObjects(fs1, false)),
            (Listed{{"bob.Sales.Acme", 3}, {"bob.Sales.Acme", 7}, {"Gateway.Sales.Acme", 9}, {"carol.Sales.Acme", 17}}))
            << c.failingOperation;
    }
}

TEST_F(MessangerEngineTest, aServerWithoutSlotsListsNobody) {
    // With no slots, the scan has nothing to read, and both the online list and the group's
    // members come out empty.
    station.store().exec("UPDATE servers SET max_connections = 0 WHERE name = 'FS1'");
    EXPECT_TRUE(engine.getOnlineObjects(fs1, false).empty());
    EXPECT_TRUE(engine.getUsersFromGroup(fs1, "Team").empty());
}

TEST_F(MessangerEngineTest, groupsExpandToTheConnectionsOfTheirOnlineMembers) {
    struct Case {
        const char* group;
        Listed expected;
    };
    const Case cases[] = {
        // Members in the server's order, each with every connection it holds.
        {"Team", {{"alice", 1}, {"bob", 3}, {"bob", 7}}},
        {"Crew", {{"bob", 3}, {"bob", 7}, {"carol", 17}}},
        // dave is logged in only on FS2.
        {"Night", {{"carol", 17}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(engine.getUsersFromGroup(fs1, c.group)), c.expected) << c.group;
    // Groups are listed sorted by name, each with -1 as its connection number.
    EXPECT_EQ(listed(engine.getUserGroupsObjects(fs1)), (Listed{{"Crew", -1}, {"Night", -1}, {"Team", -1}}));
}

TEST_F(MessangerEngineTest, aGroupWhoseMembersAreAllLoggedOutHasNoRecipients) {
    // Dropping every row with local = 0 leaves only this workstation's connections. None of Crew's
    // members is logged in here, so the result is empty.
    station.store().exec("DELETE FROM connections WHERE local = 0");
    EXPECT_EQ(listed(engine.getUsersFromGroup(fs1, "Crew")), Listed{});
}

TEST_F(MessangerEngineTest, aMemberTheServerCannotFindFailsTheWholeGroup) {
    tvctest::TraceCapture trace;
    // Unlike a slot that cannot be read, a member lookup that fails throws out of the whole group
    // call.
    station.store().addFault("ScanBinderObjectID", BCP::NO_SUCH_OBJECT);
    try {
        engine.getUsersFromGroup(fs1, "Team");
        FAIL() << "no exception";
    } catch (const bcpException& e) {
        EXPECT_EQ(e.getCode(), BCP::NO_SUCH_OBJECT);
    }
    // Exactly one trace line for the exception, so it is traced once and not again on its way out.
    EXPECT_EQ(trace.matching("Exception: Code: 89FC").size(), 1u);
}

TEST_F(MessangerEngineTest, ownConnectionNumberIsUnsignedSixteenBit) {
    EXPECT_EQ(engine.getMyConnectionNumber(fs1), 1);
    // The slot maximum is raised first, so that 40000 can be a valid slot number.
    station.store().exec("UPDATE servers SET max_connections = 65535 WHERE name = 'FS1'");
    station.store().exec("UPDATE connections SET number = 40000 WHERE reference = ?1",
                         {static_cast<long long>(fs1.getConnRef())});
    // 40000 is above 32767, the signed 16-bit maximum, so reading it back as 40000 shows the
    // number is taken as unsigned.
    EXPECT_EQ(engine.getMyConnectionNumber(fs1), 40000);
}

TEST_F(MessangerEngineTest, broadcastGivesOneResultPerNumberAndQueuesTheBytesUnchanged) {
    const std::string text = "From: alice[1] caf\xe9 \xff"; // not UTF-8: passed on as it is
    // For the numbers 3, 5, 12, 17, 3: 3 and 17 are logged in and get SEND_OK, 5 has no
    // connection, and 12 is open with nobody logged in. The repeated 3 gets its own result and a
    // second queued copy.
    const auto results = engine.SendBroadcastMessage(fs1, text, {3, 5, 12, 17, 3});
    using R = BCP::bcpMessanger2;
    EXPECT_EQ(std::vector<R::SEND_RESULT>(results.begin(), results.end()),
              (std::vector<R::SEND_RESULT>{R::SEND_OK, R::SEND_INVALID_CONNECTION, R::SEND_NOT_LOGGED_IN, R::SEND_OK,
                                           R::SEND_OK}));
    EXPECT_EQ(station.queueAt("FS1", 3), (std::vector<std::string>{text, text}));
    EXPECT_EQ(station.queueAt("FS1", 17), std::vector<std::string>{text});
    // An empty list of numbers gives an empty list of results.
    EXPECT_TRUE(engine.SendBroadcastMessage(fs1, text, {}).empty());
}

TEST_F(MessangerEngineTest, aFullQueueRefusesFurtherMessages) {
    // Fills slot 7's queue to exactly QUEUE_LIMIT messages.
    for (int i = 0; i < BCP::bcpMessanger2::QUEUE_LIMIT; ++i)
        engine.SendBroadcastMessage(fs1, "m" + std::to_string(i), {7});
    // Results follow the order of the numbers: the full queue at 7 refuses, while 3 still accepts.
    EXPECT_EQ(
        engine.SendBroadcastMessage(fs1, "one too many", {7, 3}),
        (std::list<BCP::bcpMessanger2::SEND_RESULT>{BCP::bcpMessanger2::SEND_QUEUE_FULL, BCP::bcpMessanger2::SEND_OK}));
}

TEST_F(MessangerEngineTest, consoleMessagesReachTheServerOrFailTraced) {
    engine.SendMsgToSysConsole(fs1, "Backup at 22:00");
    EXPECT_EQ(station.consoleOf("FS1"), std::vector<std::string>{"Backup at 22:00"});

    tvctest::TraceCapture trace;
    // From here on, each call to FS1 fails.
    station.setReachable("FS1", false);
    // Both the console send and the broadcast must throw NO_SUCH_SERVER.
    for (int operation = 0; operation < 2; ++operation) {
        try {
            if (operation == 0)
                engine.SendMsgToSysConsole(fs1, "lost");
            else
                engine.SendBroadcastMessage(fs1, "lost", {3});
            ADD_FAILURE() << "no exception from operation " << operation;
        } catch (const bcpException& e) {
            EXPECT_EQ(e.getCode(), BCP::NO_SUCH_SERVER);
        }
    }
    // Two trace lines, one for each thrown exception.
    EXPECT_EQ(trace.matching("Exception: Code: 8847").size(), 2u);
    // Only the message sent before FS1 became unreachable reached the console, and nothing was
    // queued at 3.
    EXPECT_EQ(station.consoleOf("FS1").size(), 1u);
    EXPECT_TRUE(station.queueAt("FS1", 3).empty());
}

} // namespace
