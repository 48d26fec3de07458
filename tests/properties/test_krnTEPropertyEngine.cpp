// The business property engine against the simulated network, logged in as
// different users: entry paths, effective rights, trustees read and written
// at the entry, above it and below it, masks, attributes and space limits.
#include "krnTEPropertyEngine.h"
#include "propertiesTestNetwork.h"

#include "absSpaceRestriction.h"
#include "bcpConnection2.h"
#include "tvcDirSpaceInfo.h"
#include "tvcDirectory.h"
#include "tvcNSEntryInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using tvctest::PropertiesNetwork;

// Exercises the business property engine against a simulated network with a server FS1 and a DATA
// volume. Most tests log in as one of three users before building an engine for an entry path. The
// engine answers reads of effective rights, trustees at the entry, above it toward the root and
// below it, the inherited rights filter, attributes, space limits and names. It also carries out
// the matching writes, which the tests check through storedTrustees or by changing the volume's
// host folder behind its back. Each trustee row carries a rights mask, a path in server form and
// per-flag editable states that follow the user's rights where the row lies. Refusals arrive as
// exceptions whose low 16 bits hold the server code (0x89A8 for a missing right) and whose
// description names the entry.
struct User {
    const char* name;
    const char* password;
};
// The accounts the simulated network knows: admin holds S at DATA:, while alice and bob sit in
// Sales with different assignments under apps.
const User kAdmin{"admin.Acme", "admin-pw"};
const User kAlice{"alice.Sales.Acme", "alice-pw"};
const User kBob{"bob.Sales.Acme", "bob-pw"};

// An engine on FS1 logged in as the user, working on the entry.
std::unique_ptr<krnTEPropertyEngine> engineFor(PropertiesNetwork& net, const User& user, const std::string& entry) {
    // setServerName connects at once (it throws for a server that does not answer), so the login
    // has to be in place before it.
    net.loginAs(user.name, user.password);
    auto engine = std::make_unique<krnTEPropertyEngine>();
    engine->setServerName("FS1");
    engine->setEntryPath(entry);
    return engine;
}

// "name@path=mask/enabled-flags" for each row, in list order.
std::vector<std::string> describe(const std::list<absTrusteeEntry>& trustees) {
    // Example: alice's row at apps becomes "alice.Sales.Acme@DATA:apps\\=FB/01111111", with the
    // mask in uppercase hex without leading zeros and one digit per flag, 1 where the flag is
    // editable and the first digit for Supervisor.
    std::vector<std::string> rows;
    for (const absTrusteeEntry& t : trustees) {
        std::string enabled;
        for (int flag = 0; flag < absTrusteeEntry::FlagCount; ++flag)
            enabled += t.isFlagEnabled(flag) ? '1' : '0';
        // Room for up to seven hex digits and the terminator; the masks here need at most three.
        char mask[8];
        std::snprintf(mask, sizeof mask, "%X", t.getRightsMask());
        rows.push_back(t.getUserName() + "@" + t.getVolumePath() + "=" + mask + "/" + enabled);
    }
    return rows;
}

// Matches the name and the exact path string, so callers pass paths in server form with the
// trailing backslash; the pointer lets them change the row in place.
absTrusteeEntry* find(std::list<absTrusteeEntry>& trustees, const std::string& name, const std::string& path) {
    for (absTrusteeEntry& t : trustees)
        if (t.getUserName() == name && t.getVolumePath() == path)
            return &t;
    return nullptr;
}

} // namespace

TEST(krnTEPropertyEngine, entryPathsAreNormalised) {
    struct Case {
        const char* entry;
        const char* volume;
        const char* fullPath;
        bool root;
        bool combined;
    };
    // getEntryPath keeps the text as given, while makeFullEntryPath turns slashes into backslashes
    // and ends with a separator, except for the bare "SYS:". Later colons stay in the path, a
    // leading colon gives an empty volume, and '*' joins combined entries of which only the first
    // forms the full path.
    const std::vector<Case> cases = {
        {"SYS:public/doc", "SYS", "SYS:public\\doc\\", false, false},
        {"SYS:public\\doc\\", "SYS", "SYS:public\\doc\\", false, false},
        {"SYS:", "SYS", "SYS:", true, false},
        {"SYS:/", "SYS", "SYS:\\", true, false},
        {"SYS:\\", "SYS", "SYS:\\", true, false},
        {":doc", "", ":doc\\", false, false},
        {"SYS:a:b", "SYS", "SYS:a:b\\", false, false},
        {"SYS:a*SYS:b", "SYS", "SYS:a\\", false, true},
    };
    krnTEPropertyEngine engine;
    for (const Case& c : cases) {
        engine.setEntryPath(c.entry);
        EXPECT_EQ(engine.getEntryPath(), c.entry);
        EXPECT_EQ(engine.getVolumeName(), c.volume) << c.entry;
        EXPECT_EQ(engine.makeFullEntryPath(), c.fullPath) << c.entry;
        EXPECT_EQ(engine.isVolumeRoot(), c.root) << c.entry;
        EXPECT_EQ(engine.getCombMultTrusttesStatus(), c.combined) << c.entry;
    }
}

TEST(krnTEPropertyEngine, pathWithoutVolumeIsRejectedAndChangesNothing) {
    krnTEPropertyEngine engine;
    // A combined path is set first so the checks below can see that the rejected call left all
    // derived values as they were.
    engine.setEntryPath("SYS:a*SYS:b");
    try {
        engine.setEntryPath("public/doc");
        FAIL() << "accepted a path without a volume";
    } catch (const krnTEPropertyEngine::Exception& e) {
        EXPECT_EQ(e.getCode(), 1);
        EXPECT_EQ(e.getDescription(), "INVALID DIRECTORY PATH");
    }
    EXPECT_EQ(engine.getEntryPath(), "SYS:a*SYS:b");
    EXPECT_EQ(engine.makeFullEntryPath(), "SYS:a\\");
    EXPECT_TRUE(engine.getCombMultTrusttesStatus());
}

// The server names the entry in its refusals as a name, without the separator the engine ends
// its path with, and a path whose links loop is refused as the system refuses one.
TEST(krnTEPropertyEngine, refusalsNameTheEntryWithoutATrailingSeparatorAndSayWhyThePathFails) {
    PropertiesNetwork net;
    const std::string volume = net.volumeRoot("FS1", "DATA");
    // Host links inside the volume: one pointing at itself, one climbing above the volume root and
    // one to a real file elsewhere in the volume.
    for (const auto& [path, target] : {std::pair<const char*, const char*>{"apps/loop", "loop"},
                                       {"apps/out", "../../outside.txt"},
                                       {"apps/readme.txt", "../public/readme.txt"}})
        ASSERT_EQ(::symlink(target, (volume + "/" + path).c_str()), 0) << path;
    struct Case {
        const char* entry;
        std::function<void(krnTEPropertyEngine&)> call;
        int code;
        std::string description;
    };
    const auto read = [](krnTEPropertyEngine& e) { e.getEntryInfo(); };
    const auto attributes = [](krnTEPropertyEngine& e) { e.setAttributes(0x1); };
    // The loop message ends with the system's own text for ELOOP, so it matches on any platform.
    const Case cases[] = {
        {"DATA:apps/loop", read, 0x899C, std::string("Cannot reach [DATA:apps\\loop]: ") + std::strerror(ELOOP)},
        {"DATA:apps/out", read, 0x899C, "The path [DATA:apps\\out] leads out of its volume"},
        {"DATA:apps/missing.txt", read, 0x899C, "[DATA:apps\\missing.txt] does not exist on FS1"},
        {"DATA:apps/readme.txt", attributes, 0x89A8, "No right to change the attributes of [DATA:apps\\readme.txt]"},
    };
    // bob has no Modify right at apps or at public/readme.txt, so the last case is refused for
    // rights rather than for its path.
    auto engine = engineFor(net, kBob, "DATA:apps");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        engine->setEntryPath(c.entry);
        try {
            c.call(*engine);
            ADD_FAILURE() << "not refused";
        } catch (const bcpException& e) {
            // Only the low 16 bits hold the server's code, so the rest is masked off.
            EXPECT_EQ(e.getCode() & 0xFFFF, c.code);
            EXPECT_EQ(e.getDescription(), c.description);
        }
    }
}

// An entry removed by someone else while its dialog is open: every write to it is refused,
// and the refusal names the entry as the server names it, without the separator the engine
// ends its path with.
TEST(krnTEPropertyEngine, aWriteToAnEntryRemovedMeanwhileNamesItWithoutATrailingSeparator) {
    struct Case {
        const char* what;
        std::function<void(krnTEPropertyEngine&, krnTEPropertyEngine::TrusteeList)> write;
        const char* refusal; // after the bracketed entry name
    };
    // Attribute, filter and trustee writes say the entry does not exist, while space-restriction
    // writes say it is no directory; both hold for a removed folder and a removed file.
    const Case cases[] = {
        {"attributes", [](krnTEPropertyEngine& e, auto) { e.setAttributes(0x1); }, "does not exist on FS1"},
        {"inherited rights filter",
         [](krnTEPropertyEngine& e, auto) { e.setInheritedRightsMask(absRights(absRights::Read)); },
         "does not exist on FS1"},
        {"trustees", [](krnTEPropertyEngine& e, auto read) { e.setLocalTrustees(read, false); },
         "does not exist on FS1"},
        {"space restriction",
         [](krnTEPropertyEngine& e, auto) { e.modifySpaceRestriction(absSpaceRestriction::limitedTo(100)); },
         "is no directory of FS1"},
        {"no space restriction", [](krnTEPropertyEngine& e, auto) { e.removeSpaceRestriction(); },
         "is no directory of FS1"},
    };
    for (const char* entry : {"apps/mail/inbox", "public/readme.txt"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " of " + entry);
            // A fresh network for each case, since each case deletes its entry.
            PropertiesNetwork net;
            auto engine = engineFor(net, kAdmin, std::string("DATA:") + entry);
            // Read before the removal so the trustee write has a real list to send.
            const krnTEPropertyEngine::TrusteeList read = engine->getLocalTrustees();
            // Deleted straight from the host folder, behind the engine's back.
            std::filesystem::remove_all(net.volumeRoot("FS1", "DATA") + "/" + entry);
            std::string named = std::string("DATA:") + entry;
            // The expected name is in server form but has no trailing separator.
            std::replace(named.begin(), named.end(), '/', '\\');
            try {
                c.write(*engine, read);
                ADD_FAILURE() << "written";
            } catch (const bcpException& e) {
                EXPECT_EQ(e.getDescription(), "[" + named + "] " + c.refusal);
            }
        }
    }
}

TEST(krnTEPropertyEngine, loginCallbackMustBeSet) {
    krnTEPropertyEngine engine;
    try {
        // A bare engine has no login callback, so asking for it trips the assertion.
        engine.getLogin();
        FAIL() << "no login callback, no assertion";
    } catch (const krnTEPropertyEngine::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: this->m_Login != __null");
    }
}

TEST(krnTEPropertyEngine, effectiveRightsFollowAssignmentsGroupsContainersAndFilters) {
    struct Case {
        User user;
        const char* path;
        unsigned expected;
        const char* why;
    };
    // The checks below read 0x20 as Access Control, 0x80 as Modify and 0x100 as Supervisor.
    // Example for alice in inbox: her own R replaces the 0xFB she inherited from apps, and Team
    // adds its rights, giving 0x43.
    const std::vector<Case> cases = {
        {kAdmin, "DATA:apps\\mail\\", 0x1FB, "Supervisor at the root implies everything"},
        {kAdmin, "DATA:apps\\mail\\outbox\\", 0x1FB, "Supervisor passes every filter"},
        {kAlice, "DATA:", 0x0, "nothing at the root"},
        {kAlice, "DATA:apps\\", 0xFB, "her own assignment"},
        {kAlice, "DATA:apps\\mail\\", 0xFB, "inherited from apps"},
        {kAlice, "DATA:apps\\mail\\inbox\\", 0x43, "her R there replaces what she inherited; Team adds WF"},
        {kAlice, "DATA:apps\\mail\\inbox\\a.txt", 0x43, "a file inherits from its folder"},
        {kAlice, "DATA:apps\\mail\\outbox\\", 0x0, "the filter blocks what she inherited"},
        {kAlice, "DATA:home\\alice\\", 0xDB, "her home"},
        {kBob, "DATA:apps\\", 0x0, "nothing there"},
        {kBob, "DATA:apps\\mail\\", 0x41, "his own assignment"},
        {kBob, "DATA:apps\\mail\\inbox\\", 0x43, "inherited RF and Team's RWF"},
        {kBob, "DATA:apps\\tools\\", 0x41, "through his container"},
        {kBob, "DATA:public\\", 0x41, "through his group"},
        {kBob, "DATA:public\\readme.txt", 0x1, "the file's filter lets only Read pass"},
    };
    for (const Case& c : cases) {
        // A fresh network per case so no login or change carries over.
        PropertiesNetwork net;
        auto engine = engineFor(net, c.user, c.path);
        EXPECT_EQ(engine->getEffectiveRights().getMask(), c.expected) << c.user.name << " " << c.path << ": " << c.why;
        // Each has...Right answer must agree with its single bit of the mask.
        EXPECT_EQ(engine->hasAccessControlRight(), (c.expected & 0x20) != 0) << c.path;
        EXPECT_EQ(engine->hasModifyRight(), (c.expected & 0x80) != 0) << c.path;
        EXPECT_EQ(engine->hasSupervisorRight(), (c.expected & 0x100) != 0) << c.path;
    }
}

TEST(krnTEPropertyEngine, localTrusteesAreEditableByTheRightsOfTheUser) {
    struct Case {
        User user;
        const char* entry;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // Access Control without Supervisor: all but the Supervisor flag.
        {kAlice, "DATA:apps", {"alice.Sales.Acme@DATA:apps\\=FB/01111111"}},
        // Neither: nothing.
        {kBob, "DATA:apps/mail", {"bob.Sales.Acme@DATA:apps\\mail\\=41/00000000"}},
        // Both: everything.
        {kAdmin,
         "DATA:apps/mail/inbox/",
         {"Team.Sales.Acme@DATA:apps\\mail\\inbox\\=43/11111111",
          "alice.Sales.Acme@DATA:apps\\mail\\inbox\\=1/11111111"}},
    };
    for (const Case& c : cases) {
        PropertiesNetwork net;
        auto engine = engineFor(net, c.user, c.entry);
        EXPECT_EQ(describe(engine->getLocalTrustees()), c.expected) << c.user.name << " " << c.entry;
    }
}

TEST(krnTEPropertyEngine, localTrusteesAreStoredAtTheEntryOrEveryCombinedEntry) {
    // Runs once storing at the first entry only and once at every combined entry, each on a fresh
    // network.
    for (bool combine : {false, true}) {
        PropertiesNetwork net;
        auto engine = engineFor(net, kAdmin, "DATA:apps/tools*DATA:public");
        // Only the first entry's trustees are read, hence a single row.
        auto trustees = engine->getLocalTrustees();
        ASSERT_EQ(trustees.size(), 1u);
        trustees.front().checkFlag(absTrusteeEntry::Write, true);
        absTrusteeEntry bob;
        bob.setUserName("bob.Sales.Acme");
        bob.setRightsMask(0x1);
        trustees.push_back(bob);
        engine->setLocalTrustees(trustees, combine);
        // The first entry always receives the full list; stored rows read as "name=letters" in
        // name order.
        EXPECT_EQ(net.storedTrustees("apps/tools"), "bob.Sales.Acme=R Sales.Acme=RWF") << combine;
        // The other entry gets the changes only: its own trustee, never shown, stays.
        EXPECT_EQ(net.storedTrustees("public"),
                  combine ? "bob.Sales.Acme=R Sales.Acme=RWF Team.Sales.Acme=RF" : "Team.Sales.Acme=RF")
            << combine;
    }
}

TEST(krnTEPropertyEngine, storingTrusteesNeedsAccessControl) {
    // bob at mail has RF only, without Access Control.
    PropertiesNetwork net;
    auto engine = engineFor(net, kBob, "DATA:apps/mail");
    auto trustees = engine->getLocalTrustees();
    trustees.front().checkFlag(absTrusteeEntry::Write, true);
    try {
        engine->setLocalTrustees(trustees, false);
        FAIL() << "stored without Access Control";
    } catch (const BFS::tvcDirectory::Exception& e) {
        EXPECT_EQ(e.getCode(), 0x89A8);
    }
    // The refused write left the stored list as it was.
    EXPECT_EQ(net.storedTrustees("apps/mail"), "bob.Sales.Acme=RF");
}

TEST(krnTEPropertyEngine, aboveTrusteesRunFromTheEntryToTheVolumeRoot) {
    PropertiesNetwork net;
    // Rows run from the entry up to the volume root, each keeping the path of the level it lies
    // on.
    auto engine = engineFor(net, kAlice, "DATA:apps/mail/inbox");
    // Each row is editable by alice's rights where it lies: none in inbox (RWF) and at the root,
    // all but Supervisor in mail and apps.
    const std::vector<std::string> expected = {
        "Team.Sales.Acme@DATA:apps\\mail\\inbox\\=43/00000000", "alice.Sales.Acme@DATA:apps\\mail\\inbox\\=1/00000000",
        "bob.Sales.Acme@DATA:apps\\mail\\=41/01111111", "alice.Sales.Acme@DATA:apps\\=FB/01111111",
        "admin.Acme@DATA:=100/00000000"};
    EXPECT_EQ(describe(engine->getAboveTrustees()), expected);

    // Both spellings of the root yield only the root's own row.
    for (const char* root : {"DATA:", "DATA:\\"}) {
        engine->setEntryPath(root);
        EXPECT_EQ(describe(engine->getAboveTrustees()), std::vector<std::string>{"admin.Acme@DATA:=100/00000000"})
            << root;
    }
}

TEST(krnTEPropertyEngine, aboveTrusteesGoBackToTheirOwnLevels) {
    PropertiesNetwork net;
    auto engine = engineFor(net, kAlice, "DATA:apps/mail/inbox");
    auto trustees = engine->getAboveTrustees();
    // Remove bob at mail, take Erase from alice at apps. Inbox and the root, where alice
    // may change nothing, are left as read and so are not written.
    trustees.remove_if([](const absTrusteeEntry& t) { return t.getUserName() == "bob.Sales.Acme"; });
    find(trustees, "alice.Sales.Acme", "DATA:apps\\")->checkFlag(absTrusteeEntry::Erase, false);
    // Each level is written back with the rows whose path names it; levels where the user may edit
    // nothing are skipped.
    engine->setAboveTrustees(trustees);

    // bob was the only trustee of mail, so removing him empties it.
    EXPECT_EQ(net.storedTrustees("apps/mail"), "");
    // Erase is gone from her apps row: RWCEMFA became RWCMFA.
    EXPECT_EQ(net.storedTrustees("apps"), "alice.Sales.Acme=RWCMFA");
    EXPECT_EQ(net.storedTrustees("apps/mail/inbox"), "alice.Sales.Acme=R Team.Sales.Acme=RWF");
    EXPECT_EQ(net.storedTrustees(""), "admin.Acme=S");
}

TEST(krnTEPropertyEngine, aboveTrusteesOfAnotherEntryAreNeverWritten) {
    PropertiesNetwork net;
    auto engine = engineFor(net, kAdmin, "DATA:apps/mail");
    // An empty list, if written to the new entry's levels, would remove their trustees; the checks
    // below prove public and the root keep theirs.
    auto stale = engine->getAboveTrustees();
    stale.clear();
    // The entry changed since the list was read: nothing of the new entry was read yet.
    engine->setEntryPath("DATA:public");
    engine->setAboveTrustees(stale);
    EXPECT_EQ(net.storedTrustees("public"), "Team.Sales.Acme=RF");
    EXPECT_EQ(net.storedTrustees(""), "admin.Acme=S");
}

TEST(krnTEPropertyEngine, belowTrusteesComeDepthFirst) {
    PropertiesNetwork net;
    // Rows come depth first: the entry's own, then each subfolder with its subtree, mail's inbox
    // and outbox before tools.
    auto engine = engineFor(net, kAdmin, "DATA:apps");
    const std::vector<std::string> expected = {
        "alice.Sales.Acme@DATA:apps\\=FB/11111111",
        "bob.Sales.Acme@DATA:apps\\mail\\=41/11111111",
        "Team.Sales.Acme@DATA:apps\\mail\\inbox\\=43/11111111",
        "alice.Sales.Acme@DATA:apps\\mail\\inbox\\=1/11111111",
        "admin.Acme@DATA:apps\\mail\\outbox\\=43/11111111",
        "Sales.Acme@DATA:apps\\tools\\=41/11111111",
    };
    EXPECT_EQ(describe(engine->getBelowTrustees()), expected);

    // A file has its own trustees and no subdirectories.
    engine->setEntryPath("DATA:apps/mail/inbox/a.txt");
    EXPECT_TRUE(engine->getBelowTrustees().empty());
}

// Links of the host below the entry: two that loop back up the subtree, one to a folder of the
// subtree and one to a folder beside it. Both walks go through the real folders only, as find
// does: each assignment is listed once under its own path, and the walk back writes nothing
// twice and nothing outside the subtree, even where a folder became a link after the read.
TEST(krnTEPropertyEngine, belowTrusteesWalkTheRealFoldersOfTheSubtreeOnceAndNeverThroughALink) {
    PropertiesNetwork net;
    const std::string volume = net.volumeRoot("FS1", "DATA");
    // up and self loop back into the subtree, toInbox is a second name for inbox, and
    // outbox/public leads to a folder outside it.
    for (const auto& [path, target] : {std::pair<const char*, const char*>{"apps/mail/up", ".."},
                                       {"apps/mail/self", "."},
                                       {"apps/toInbox", "mail/inbox"},
                                       {"apps/mail/outbox/public", "../../../public"}})
        ASSERT_EQ(::symlink(target, (volume + "/" + path).c_str()), 0) << path;
    auto engine = engineFor(net, kAdmin, "DATA:apps");

    const auto started = std::chrono::steady_clock::now();
    auto trustees = engine->getBelowTrustees();
    // A walk that followed the looping links would not end, so its time is bounded.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    const std::vector<std::string> expected = {
        "alice.Sales.Acme@DATA:apps\\=FB/11111111",
        "bob.Sales.Acme@DATA:apps\\mail\\=41/11111111",
        "Team.Sales.Acme@DATA:apps\\mail\\inbox\\=43/11111111",
        "alice.Sales.Acme@DATA:apps\\mail\\inbox\\=1/11111111",
        "admin.Acme@DATA:apps\\mail\\outbox\\=43/11111111",
        "Sales.Acme@DATA:apps\\tools\\=41/11111111",
    };
    // The same list as without the links: no row appears twice or under a link's path.
    EXPECT_EQ(describe(trustees), expected);

    // A row removed under its own path stays removed: no alias path writes it back.
    trustees.remove_if([](const absTrusteeEntry& t) {
        return t.getUserName() == "alice.Sales.Acme" && t.getVolumePath() == "DATA:apps\\mail\\inbox\\";
    });
    engine->setBelowTrustees(trustees);
    // Removed under inbox's own path, the row stays removed even though toInbox also reaches
    // inbox.
    EXPECT_EQ(net.storedTrustees("apps/mail/inbox"), "Team.Sales.Acme=RWF");
    // mail, reachable again through up and self, is not written twice.
    EXPECT_EQ(net.storedTrustees("apps/mail"), "bob.Sales.Acme=RF");

    // tools is put aside for a link beside the subtree after the read: what was read there is
    // not written to where the link leads.
    trustees = engine->getBelowTrustees();
    // After the read, tools is moved away and replaced by a link to public.
    ASSERT_EQ(::rename((volume + "/apps/tools").c_str(), (volume + "/apps/tools.old").c_str()), 0);
    ASSERT_EQ(::symlink("../public", (volume + "/apps/tools").c_str()), 0);
    find(trustees, "Sales.Acme", "DATA:apps\\tools\\")->checkFlag(absTrusteeEntry::Write, true);
    engine->setBelowTrustees(trustees);
    // The change made to the tools row must not land on public.
    EXPECT_EQ(net.storedTrustees("public"), "Team.Sales.Acme=RF");
}

TEST(krnTEPropertyEngine, unreadableSubtreeIsSkippedOnReadAndLeftAloneOnWrite) {
    PropertiesNetwork net;
    // alice has no right in outbox (its filter blocks what she inherits from apps);
    // in inbox her own assignment (Read) replaces what she inherits, so its rows are hers to look at only.
    auto engine = engineFor(net, kAlice, "DATA:apps");
    auto trustees = engine->getBelowTrustees();
    const std::vector<std::string> expected = {
        "alice.Sales.Acme@DATA:apps\\=FB/01111111",
        "bob.Sales.Acme@DATA:apps\\mail\\=41/01111111",
        "Team.Sales.Acme@DATA:apps\\mail\\inbox\\=43/00000000",
        "alice.Sales.Acme@DATA:apps\\mail\\inbox\\=1/00000000",
        "Sales.Acme@DATA:apps\\tools\\=41/01111111",
    };
    // outbox has no rows, and inbox's rows are all read-only because alice holds only Read there.
    EXPECT_EQ(describe(trustees), expected);

    trustees.remove_if([](const absTrusteeEntry& t) { return t.getUserName() == "Sales.Acme"; });
    find(trustees, "bob.Sales.Acme", "DATA:apps\\mail\\")->checkFlag(absTrusteeEntry::Write, true);
    engine->setBelowTrustees(trustees);
    // tools was editable, so removing its only row empties it.
    EXPECT_EQ(net.storedTrustees("apps/tools"), "");
    EXPECT_EQ(net.storedTrustees("apps/mail"), "bob.Sales.Acme=RWF");
    // outbox was never listed, and the write still leaves it alone.
    EXPECT_EQ(net.storedTrustees("apps/mail/outbox"), "admin.Acme=RWF");
    // inbox's read-only rows are kept exactly as stored.
    EXPECT_EQ(net.storedTrustees("apps/mail/inbox"), "alice.Sales.Acme=R Team.Sales.Acme=RWF");
}

TEST(krnTEPropertyEngine, failedTopReadNeverWipesTheSubtree) {
    PropertiesNetwork net;
    auto engine = engineFor(net, kAdmin, "DATA:apps");
    // Makes the store's getTrusteeEntryList fail with this code, so the read returns an empty list
    // instead of throwing.
    net.store().addFault("getTrusteeEntryList", 0x89FF);
    auto trustees = engine->getBelowTrustees();
    EXPECT_TRUE(trustees.empty());
    // Writing that empty list back must not be taken as a request to remove every row.
    engine->setBelowTrustees(trustees);
    EXPECT_EQ(net.storedTrustees("apps"), "alice.Sales.Acme=RWCEMFA");
    EXPECT_EQ(net.storedTrustees("apps/mail"), "bob.Sales.Acme=RF");
}

TEST(krnTEPropertyEngine, trusteesAreExtractedByLocationIgnoringCaseOnly) {
    auto at = [](const std::string& name, const std::string& path) {
        absTrusteeEntry t;
        t.setUserName(name);
        t.setVolumePath(path);
        return t;
    };
    // Matching ignores letter case only: "c" lacks the trailing separator, "d" uses slashes and
    // "e" is the parent, so none of them match.
    const std::list<absTrusteeEntry> list = {at("a", "DATA:apps\\tools\\"), at("b", "data:APPS\\TOOLS\\"),
                                             at("c", "DATA:apps\\tools"), at("d", "DATA:apps/tools/"),
                                             at("e", "DATA:apps\\")};
    std::vector<std::string> names;
    for (const absTrusteeEntry& t : krnTEPropertyEngine::extractTrusteesFor("DATA:apps\\tools\\", list))
        names.push_back(t.getUserName());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

TEST(krnTEPropertyEngine, inheritedRightsMaskIsStoredAndFiltersRights) {
    PropertiesNetwork net;
    auto engine = engineFor(net, kAlice, "DATA:apps/mail");
    // An unset filter reads as 0x1FB, the full mask admin gets above.
    EXPECT_EQ(engine->getInheritedRightsMask().getMask(), 0x1FB);
    absRights mask;
    mask.setMask(0x41);
    engine->setInheritedRightsMask(mask);
    EXPECT_EQ(engine->getInheritedRightsMask().getMask(), 0x41);
    // Her rights in mail are inherited, so the new filter narrows them.
    EXPECT_EQ(engine->getEffectiveRights().getMask(), 0x41);
    EXPECT_FALSE(engine->hasAccessControlRight());
}

TEST(krnTEPropertyEngine, attributesNeedModify) {
    PropertiesNetwork net;
    // alice's 0xDB in her home includes Modify (0x80), while bob's 0x1 on readme.txt does not.
    auto engine = engineFor(net, kAlice, "DATA:home/alice/notes.txt");
    engine->setAttributes(0x21);
    EXPECT_EQ(engine->getEntryInfo().getAttributes().getData(), 0x21u);
    EXPECT_TRUE(engine->getEntryInfo().isFile());

    auto bobs = engineFor(net, kBob, "DATA:public/readme.txt");
    try {
        bobs->setAttributes(0x1);
        FAIL() << "attributes changed without Modify";
    } catch (const BFS::tvcDirectory::Exception& e) {
        EXPECT_EQ(e.getCode(), 0x89A8);
    }
}

TEST(krnTEPropertyEngine, directoryRestrictionLeavesNoMoreThanTheVolumeHasFree) {
    PropertiesNetwork net;
    auto engine = engineFor(net, kAdmin, "DATA:home/alice");
    const double freeKb = engine->getVolumeStats().getFreeSpace();
    ASSERT_GT(freeKb, 0);

    absSpaceRestriction restriction;
    engine->obtainSpaceRestriction(restriction);
    // The home folder starts with a 100 KB limit.
    EXPECT_DOUBLE_EQ(restriction.getMaxInKb(), 100);
    EXPECT_DOUBLE_EQ(restriction.getCurrInKb(), 98); // 100 KB less notes.txt's 2 KB

    struct Case {
        absSpaceRestriction stored;
        double expectedCurrent;
    };
    // What is left is the limit less the 2 KB used, capped at what the volume has free. For
    // example, freeKb + 4 leaves freeKb + 2, which is capped to freeKb, while 50 leaves 48.
    const std::vector<Case> cases = {
        {absSpaceRestriction::limitedTo(freeKb + 2), freeKb},     // above what is free: capped
        {absSpaceRestriction::limitedTo(freeKb + 2 + 2), freeKb}, // so is this
        {absSpaceRestriction::limitedTo(50), 48},                 // below: left alone
        {absSpaceRestriction::theFullRestriction(), 0},
    };
    for (const Case& c : cases) {
        engine->modifySpaceRestriction(c.stored);
        engine->obtainSpaceRestriction(restriction);
        EXPECT_EQ(restriction.isFullyLimited(), c.stored.isFullyLimited());
        EXPECT_DOUBLE_EQ(restriction.getCurrInKb(), c.expectedCurrent) << c.stored.getMaxInKb();
    }

    // Without a restriction the folder reports unlimited, with the volume's free space as what is
    // left.
    engine->removeSpaceRestriction();
    engine->obtainSpaceRestriction(restriction);
    EXPECT_TRUE(restriction.isUnlimited());
    EXPECT_DOUBLE_EQ(restriction.getTotalInKb(), 1048576);
    EXPECT_DOUBLE_EQ(restriction.getCurrInKb(), freeKb);
}

TEST(krnTEPropertyEngine, directoryRestrictionNeedsSupervisor) {
    PropertiesNetwork net;
    // alice's 0xDB lacks Supervisor (0x100).
    auto engine = engineFor(net, kAlice, "DATA:home/alice");
    try {
        engine->modifySpaceRestriction(absSpaceRestriction::limitedTo(5));
        FAIL() << "restricted without Supervisor";
    } catch (const BFS::tvcDirectory::Exception& e) {
        EXPECT_EQ(e.getCode(), 0x89A8);
    }
    absSpaceRestriction restriction;
    engine->obtainSpaceRestriction(restriction);
    // The refused change left the 100 KB limit in place.
    EXPECT_DOUBLE_EQ(restriction.getMaxInKb(), 100);
}

// Bob has no right in alice's home and is no trustee below it: the server refuses
// him every read and every change of the entry there, with the code for missing rights.
TEST(krnTEPropertyEngine, everyReadAndChangeOfAnEntryNeedsItsRight) {
    PropertiesNetwork net;
    auto bobs = engineFor(net, kBob, "DATA:home/alice");
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Shared by reference with the space-restriction lambda and reused below.
    absSpaceRestriction restriction;
    const std::vector<Case> cases = {
        {"attributes", [&] { bobs->getEntryInfo(); }},
        {"inherited rights filter", [&] { bobs->getInheritedRightsMask(); }},
        {"trustees", [&] { bobs->getLocalTrustees(); }},
        {"space restriction", [&] { bobs->obtainSpaceRestriction(restriction); }},
        {"change attributes", [&] { bobs->setAttributes(0x1); }},
        {"change inherited rights filter", [&] { bobs->setInheritedRightsMask(absRights(0x1)); }},
        {"change trustees", [&] { bobs->setLocalTrustees({}, false); }},
        {"change space restriction", [&] { bobs->modifySpaceRestriction(absSpaceRestriction::limitedTo(5)); }},
        {"remove space restriction", [&] { bobs->removeSpaceRestriction(); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " without a right";
        } catch (const BFS::tvcDirectory::Exception& e) {
            EXPECT_EQ(e.getCode() & 0xFFFF, 0x89A8) << c.what;
        }
    }
    // None of the refused changes reached the stored trustees.
    EXPECT_EQ(net.storedTrustees("home/alice"), "alice.Sales.Acme=RWCEMF");

    // The same questions on his own way to his assignment are answered.
    auto onHisWay = engineFor(net, kBob, "DATA:apps");
    EXPECT_TRUE(onHisWay->getEntryInfo().isDirectory());
    onHisWay->obtainSpaceRestriction(restriction);
}

TEST(krnTEPropertyEngine, userRestrictionOfTheLoggedInUser) {
    PropertiesNetwork net;
    auto alices = engineFor(net, kAlice, "DATA:home/alice");
    // alice has a 20480 KB limit with 2 KB used; bob has none and reports unlimited with the same
    // total as an unrestricted folder.
    absSpaceRestriction restriction = alices->getUserSpaceRestriction();
    EXPECT_FALSE(restriction.isUserUnlimited());
    EXPECT_DOUBLE_EQ(restriction.getMaxInKb(), 20480);
    EXPECT_DOUBLE_EQ(restriction.getCurrInKb(), 2); // notes.txt

    auto bobs = engineFor(net, kBob, "DATA:public");
    restriction = bobs->getUserSpaceRestriction();
    EXPECT_TRUE(restriction.isUserUnlimited());
    EXPECT_DOUBLE_EQ(restriction.getTotalInKb(), 1048576);
}

TEST(krnTEPropertyEngine, namesOfUserVolumeAndObjects) {
    PropertiesNetwork net;
    auto engine = engineFor(net, kAlice, "DATA:home/alice");
    // Only the first part of the full name is returned.
    EXPECT_EQ(engine->getUserName(), "alice");
    EXPECT_EQ(engine->getIDbyName("alice.Sales.Acme"), engine->getUserID());
    EXPECT_EQ(engine->getNameByID(engine->getUserID()), "alice.Sales.Acme");
    // An unknown ID gives "Unavailable" rather than throwing.
    EXPECT_EQ(engine->getNameByID(987654), "Unavailable");
    EXPECT_EQ(engine->getVolumeNumber(), 1);
    EXPECT_EQ(engine->getVolumeObjectName(), "FS1_DATA.Acme");
    std::vector<std::string> spaces;
    for (const absNameSpace& ns : engine->getNamespaceList())
        spaces.push_back(ns.asString());
    EXPECT_EQ(spaces, (std::vector<std::string>{"DOS", "LONG"}));

    // A volume the server does not have.
    engine->setEntryPath("NOPE:x");
    // An unknown volume's object name is "Unavailable", but its number throws.
    EXPECT_EQ(engine->getVolumeObjectName(), "Unavailable");
    EXPECT_THROW(engine->getVolumeNumber(), bcpException);
}

TEST(krnTEPropertyEngine, subdirectoriesAsServerPaths) {
    PropertiesNetwork net;
    auto engine = engineFor(net, kAdmin, "DATA:apps/mail");
    std::vector<std::string> paths;
    for (const absBRPath& p : engine->getSubdirsList())
        paths.push_back(p.getServerName() + "|" + p.getFullPath());
    // Subdirectories come as server plus a slash path, not in the backslash server form.
    EXPECT_EQ(paths, (std::vector<std::string>{"FS1|DATA:apps/mail/inbox", "FS1|DATA:apps/mail/outbox"}));
    engine->setEntryPath("DATA:public/readme.txt");
    EXPECT_TRUE(engine->getSubdirsList().empty());
}

TEST(krnTEPropertyEngine, serverThatDoesNotAnswerLeavesNoConnection) {
    PropertiesNetwork net;
    auto engine = engineFor(net, kAdmin, "DATA:apps");
    EXPECT_TRUE(engine->getConnection()->IsConnected());
    // FS2 does not answer: the call throws yet keeps the new name and drops the FS1 connection, so
    // later calls throw too.
    EXPECT_THROW(engine->setServerName("FS2"), bcpException);
    EXPECT_EQ(engine->getServerName(), "FS2");
    EXPECT_FALSE(engine->getConnection()->IsConnected());
    EXPECT_THROW(engine->getEffectiveRights(), bcpException);
    // Setting the same server again reopens it.
    engine->setServerName("FS1");
    engine->setServerName("FS1");
    // admin's full mask confirms the connection works again.
    EXPECT_EQ(engine->getEffectiveRights().getMask(), 0x1FB);
}
