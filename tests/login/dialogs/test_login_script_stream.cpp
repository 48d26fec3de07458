// The attribute stream under the login-script editor: opening, reading and
// writing the "Login Script" value through the directory and file libraries.
#include "bcpException.h"
#include "bfsErrorCodes.h"
#include "loginTestSupport.h"
#include "qdsContext.h"
#include "qdsErrorCodes.h"
#include "simnetFixture.h"
#include "simnetStore.h"
#include "tvcFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Reads piece bytes at a time until a read returns 0, appending only the bytes read each time.
// read starts at 1 so the loop runs at least once. With "abcde" and a piece of 2 the reads return
// 2, 2, 1 and 0, which gives "abcde".
std::string readAll(std::uint32_t handle, std::uint32_t piece) {
    BFS::tvcFile file(handle);
    std::string bytes;
    std::vector<char> buffer(piece);
    for (std::uint32_t read = 1; read != 0;) {
        file.ReadFile(piece, &read, buffer.data());
        bytes.append(buffer.data(), read);
    }
    return bytes;
}

// Logs alice into ACME before each test. station is declared before context, so the simulated
// network is made first and destroyed last.
class LoginScriptStream : public ::testing::Test {
protected:
    LoginScriptStream() {
        context.setTree("ACME");
        context.Login("alice.Sales.Acme", "alice-pw");
    }
    // Opens alice's script unless another object is named. Mode 1 reads and mode 2 writes, as the
    // tests below use them. A failure arrives as a bcpException, which codeOf turns into its code.
    std::uint32_t open(int mode, const std::string& user = "alice.Sales.Acme") {
        std::uint32_t handle = 0;
        context.OpenStream(user, "Login Script", mode, &handle);
        return handle;
    }
    // Runs f and returns the code of the bcpException it throws, or 0 when nothing is thrown.
    // Exceptions of any other type are not caught.
    template <class F> int codeOf(F f) {
        try {
            f();
        } catch (const bcpException& e) {
            return e.getCode();
        }
        return 0;
    }

    tvctest::LoginWorkstation station;
    QDS::qdsContext context{QDS::qdsContext::CONTENT_MANAGE};
};

// Traced: the first stream writes "abc" and then "de" after it, and a size of 5 keeps "abcde". A
// new write stream puts "X" at the start, which gives "Xbcde", and a size of 3 cuts that to "Xbc".
// A size of 5 on a third stream extends it with two zero bytes.
TEST_F(LoginScriptStream, writesLandAtTheEndOfTheLastAndTheSizeCutsOrExtends) {
    {
        BFS::tvcFile file(open(2));
        file.WriteFile(3, "abc");
        file.WriteFile(2, "de");
        file.SetFileSize(5);
    }
    // A piece of 2 makes readAll go round the loop several times instead of once.
    EXPECT_EQ(readAll(open(1), 2), "abcde");
    {
        BFS::tvcFile file(open(2));
        file.WriteFile(1, "X");
        file.SetFileSize(3);
    }
    EXPECT_EQ(readAll(open(1), 512), "Xbc");
    {
        BFS::tvcFile file(open(2));
        file.SetFileSize(5);
    }
    // The length of 5 is needed because the string would otherwise end at the first zero byte.
    EXPECT_EQ(readAll(open(1), 512), std::string("Xbc\0\0", 5));
}

// Each case is a call that must be refused with the code given beside it.
TEST_F(LoginScriptStream, misuseIsRefusedWithItsCode) {
    struct Case {
        const char* what;
        int code;
        std::function<void()> call;
    };
    char buffer[8];
    std::uint32_t read = 0;
    const std::vector<Case> cases = {
        {"read a write stream", BFS::NO_RIGHTS, [&] { BFS::tvcFile(open(2)).ReadFile(8, &read, buffer); }},
        {"write a read stream", BFS::NO_RIGHTS, [&] { BFS::tvcFile(open(1)).WriteFile(1, "x"); }},
        {"use a closed handle", BFS::INVALID_FILE_HANDLE,
         [&] {
             BFS::tvcFile file(open(1));
             file.CloseFile();
             file.ReadFile(8, &read, buffer);
         }},
        {"no such mode", QDS::INVALID_REQUEST, [&] { open(3); }},
        {"unknown object", QDS::NO_SUCH_ENTRY, [&] { open(1, "nobody.Sales.Acme"); }},
        {"no value yet", QDS::NO_SUCH_VALUE, [&] { open(1, "bob.Sales.Acme"); }},
        {"not logged in", QDS::NOT_LOGGED_IN,
         [&] {
             context.Logout();
             open(1);
         }},
    };
    // Only bob's value is removed, so "no value yet" finds an object without one. The lambdas run
    // only in the loop below, after this deletion.
    station.net().store().exec("DELETE FROM attributes WHERE name = 'Login Script' AND object_id = (SELECT id FROM "
                               "objects WHERE full_name = 'bob.Sales.Acme')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codeOf(c.call), c.code);
    }
}

// Who may write whose script, as a server decides it: Write or Supervisor over the
// "Login Script" attribute of the object, held by the user, a group of the user or a
// container above the user, or over all attributes of the object or a container above
// it. Reading needs what reading any attribute needs: the login.
TEST_F(LoginScriptStream, writingAScriptNeedsWriteOrSupervisorOverItAndReadingTheLogin) {
    // The two grants below are the only attribute rights this test adds to the network.
    simnet::Store& store = station.net().store();
    // Team (alice) may write frank's script; frank may write the script of Sales.Acme
    // itself, which does not reach the users below it.
    store.exec("INSERT INTO attribute_rights (object_id, trustee_id, attribute, rights) SELECT o.id, t.id, "
               "'Login Script', 4 FROM objects o, objects t WHERE o.full_name = ?1 AND t.full_name = ?2",
               {std::string("frank.Sales.Acme"), std::string("Team.Sales.Acme")});
    store.exec("INSERT INTO attribute_rights (object_id, trustee_id, attribute, rights) SELECT o.id, t.id, "
               "'Login Script', 6 FROM objects o, objects t WHERE o.full_name = ?1 AND t.full_name = ?2",
               {std::string("Sales.Acme"), std::string("frank.Sales.Acme")});
    struct Case {
        const char* who;
        const char* password;
        const char* object;
        // 0 means that opening for writing succeeds.
        int write; // the code of opening the script for writing
    };
    const Case cases[] = {
        {"alice.Sales.Acme", "alice-pw", "alice.Sales.Acme", 0},
        {"frank.Sales.Acme", "frank-pw", "alice.Sales.Acme", QDS::NO_ACCESS},
        {"frank.Sales.Acme", "frank-pw", "Sales.Acme", 0},
        {"frank.Sales.Acme", "frank-pw", "erin.Sales.Acme", QDS::NO_ACCESS},
        {"alice.Sales.Acme", "alice-pw", "frank.Sales.Acme", 0}, // through her group
        {"alice.Sales.Acme", "alice-pw", "admin.Acme", QDS::NO_ACCESS},
        {"admin.Acme", "admin-pw", "alice.Sales.Acme", 0}, // Supervisor from Acme down
        {"admin.Acme", "admin-pw", "Sales.Acme", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " writes " + c.object);
        // Each case starts with only its own object holding a script, "before".
        store.exec("DELETE FROM attributes WHERE name = 'Login Script'");
        store.exec("INSERT INTO attributes (object_id, name, seq, value) SELECT id, 'Login Script', 0, 'before' "
                   "FROM objects WHERE full_name = ?1",
                   {std::string(c.object)});
        // Each case logs in again as its own user before touching the object.
        context.Login(c.who, c.password);
        // Reading succeeds in every case, because logging in is all that reading needs.
        EXPECT_EQ(readAll(open(1, c.object), 512), "before");
        EXPECT_EQ(codeOf([&] {
                      BFS::tvcFile file(open(2, c.object));
                      file.WriteFile(5, "after");
                      file.SetFileSize(5);
                  }),
                  c.write);
        // A refused write leaves "before" in place.
        EXPECT_EQ(readAll(open(1, c.object), 512), c.write == 0 ? "after" : "before");

        // Giving an object its first value is writing it as well.
        store.exec("DELETE FROM attributes WHERE name = 'Login Script'");
        // With the value removed, a modify request that gives the object an empty stream value
        // must be allowed or refused exactly as the write was. When it is refused, the value stays
        // absent, so a later read gets NO_SUCH_VALUE.
        QDS::qdsContext::RequestBuffer* request = context.AllocateBuffer(4096);
        context.InitBuffer(QDS::qdsContext::DSV_MODIFY_ENTRY, request);
        context.PutChanges(request, QDS::qdsContext::DS_OVERWRITE_VALUE, "Login Script");
        context.PutAttrVal(request, QDS::qdsContext::SYN_STREAM, nullptr);
        EXPECT_EQ(codeOf([&] { context.ModifyObject(c.object, nullptr, false, request); }), c.write);
        context.FreeBuffer(request);
        EXPECT_EQ(codeOf([&] { open(1, c.object); }), c.write == 0 ? 0 : QDS::NO_SUCH_VALUE);
    }
}

// A network made before objects had attribute rights is brought up to date when it is
// opened: each user may still save their own script, and nobody else's.
TEST(LoginScriptStreamOfAnOlderNetwork, eachUserSavesTheirOwnScriptAndNoOtherOne) {
    tvctest::SimNet net;
    // makeFirstSchema makes the network in its older form, without the attribute rights table.
    net.makeFirstSchema();
    QDS::qdsContext context{QDS::qdsContext::CONTENT_MANAGE};
    context.setTree("ACME");
    context.Login("alice.Sales.Acme", "alice-pw");
    // Setting the size to the length of the text ends the stored value there, even when an older
    // script was longer, as the "Xbc" trace above shows.
    const auto save = [&](const std::string& object, const std::string& text) {
        std::uint32_t handle = 0;
        context.OpenStream(object, "Login Script", 2, &handle);
        BFS::tvcFile file(handle);
        file.WriteFile(static_cast<std::uint32_t>(text.size()), text.c_str());
        file.SetFileSize(static_cast<std::uint32_t>(text.size()));
    };
    const auto read = [&](const std::string& object) {
        std::uint32_t handle = 0;
        context.OpenStream(object, "Login Script", 1, &handle);
        return readAll(handle, 512);
    };
    struct Case {
        const char* object;
        int code;
        const char* after;
    };
    // The refused save on Acme must leave Acme's existing script unchanged when it is read back.
    const Case cases[] = {
        {"alice.Sales.Acme", 0, "WRITE \"saved\""},
        {"Acme", QDS::NO_ACCESS, "WRITE \"Welcome to Acme\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        int code = 0;
        try {
            save(c.object, "WRITE \"saved\"");
        } catch (const bcpException& e) {
            code = e.getCode();
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(read(c.object), c.after);
    }
}

// Shows that a missing value can be created only through a modify request, and checks how the
// request buffer is guarded.
TEST_F(LoginScriptStream, aModifyRequestGivesTheObjectAnEmptyStreamValue) {
    station.net().store().exec("DELETE FROM attributes WHERE name = 'Login Script' AND object_id = (SELECT id FROM "
                               "objects WHERE full_name = 'alice.Sales.Acme')");
    // Without a value even opening for writing fails, so the stream itself cannot create the
    // value.
    ASSERT_EQ(codeOf([&] { open(2); }), QDS::NO_SUCH_VALUE);
    QDS::qdsContext::RequestBuffer* request = context.AllocateBuffer(4096);
    context.InitBuffer(QDS::qdsContext::DSV_MODIFY_ENTRY, request);
    context.PutChanges(request, QDS::qdsContext::DS_OVERWRITE_VALUE, "Login Script");
    context.PutAttrVal(request, QDS::qdsContext::SYN_STREAM, nullptr);
    context.ModifyObject("alice.Sales.Acme", nullptr, false, request);
    context.FreeBuffer(request);
    // The new value exists but holds no bytes, so the first read returns 0 and readAll ends empty.
    EXPECT_EQ(readAll(open(1), 512), "");

    // A request that does not fit its buffer is refused before anything is sent.
    QDS::qdsContext::RequestBuffer* small = context.AllocateBuffer(16);
    context.InitBuffer(QDS::qdsContext::DSV_MODIFY_ENTRY, small);
    EXPECT_EQ(codeOf([&] { context.PutChanges(small, QDS::qdsContext::DS_OVERWRITE_VALUE, "A much too long name"); }),
              QDS::INSUFFICIENT_BUFFER);
    context.FreeBuffer(small);
    EXPECT_EQ(codeOf([&] { context.InitBuffer(QDS::qdsContext::DSV_MODIFY_ENTRY, small); }), QDS::INVALID_REQUEST);
}

} // namespace
