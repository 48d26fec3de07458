// The tray menu as the tray engine receives it, and the per-tree menu entry.
#include "tvcTrayIcon.h"
#include "tvcTrayMenu.h"
#include "tvcUtilsMenuAction.h"

#include "tvcTestSupport.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// One line per entry: "-" for a separator, "[title]" for a submenu, "text|object name|icon" otherwise;
// a disabled entry ends in " (disabled)".
std::vector<std::string> describe(const QMenu& menu) {
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions()) {
        std::string line;
        // Order of the checks matters: a submenu's action has a non-null menu(), so it gets only
        // its bracketed title and no object name or icon field. The disabled suffix is added
        // afterwards, so it can apply to any of the three kinds, e.g. "[User Administration for]
        // (disabled)".
        if (action->isSeparator())
            line = "-";
        else if (action->menu() != nullptr)
            line = "[" + action->text().toStdString() + "]";
        else
            line = action->text().toStdString() + "|" + action->objectName().toStdString() + "|" +
                   (action->icon().isNull() ? "" : "icon");
        if (!action->isEnabled())
            line += " (disabled)";
        lines.push_back(line);
    }
    return lines;
}

// The expected list pins the order, each text with its accelerator ampersand, each object name and
// whether an icon is set. An empty third field means no icon, so moving, renaming or dropping an
// icon from any entry fails here.
TEST(TrayMenu, aFreshMenuHoldsEveryEntryInItsOrder) {
    tvcTrayMenu menu;
    const std::vector<std::string> expected{
        "Tarvex &Login|tarvex_login|icon",
        "Tarvex Logout|tarvex_logout|icon",
        "Tarvex &Connections|tarvex_connections|icon",
        "-",
        "Change &Password|tarvex_change_pass|icon",
        "Tarvex Map Directory|tarvex_mount|icon",
        "Disconnect Tarvex Mapped Directory|brannic_umount|icon",
        "-",
        "[Tarvex Utilities]",
        "-",
        "[User Administration for] (disabled)",
        "-",
        "Tarvex Client Properties...|tarvex_client_properties|",
        "-",
        "System Settings|tarvex_client_system_settings|",
        "-",
        "Tarvex Client for Linux Documentation|tarvex_client_help|",
        "About|tarvex_about|",
        "-",
        "Quit|tarvex_quit|icon",
    };
    EXPECT_EQ(describe(menu), expected);

    const std::vector<std::string> utilities{
        "Trustee Rights|Tarvex_Trustee_Rights |",
        "Inherited Rights and Filters|Tarvex_Inherited_Rights |",
        "Object Properties|Tarvex_Object_Properties |",
        "-",
        "Salvage Deleted Files|Tarvex_Salvage |",
        "Purge Deleted Files|Tarvex_Purge |",
        "-",
        "Send Message to User|tarvex_message_to_user|icon",
        "Send Message to System Console|tarvex_message_to_system_console|icon",
    };
    // describe walks only one level, so the utilities submenu's contents are compared on their
    // own.
    EXPECT_EQ(describe(*menu.m_pUtilitiesMenu), utilities);
    // The user-administration submenu starts empty and disabled; per-tree entries are added later
    // by item id next to it.
    EXPECT_TRUE(menu.m_pUserAdminMenu->actions().isEmpty());
    EXPECT_FALSE(menu.m_pUserAdminMenu->isEnabled());

    // The members are the entries the engine connects.
    EXPECT_EQ(menu.m_pLoginAction->objectName(), "tarvex_login");
    EXPECT_EQ(menu.m_pDisconnectMappedAction->objectName(), "brannic_umount");
    EXPECT_EQ(menu.m_pMessageToConsoleAction->objectName(), "tarvex_message_to_system_console");
    EXPECT_EQ(menu.m_pDocumentationAction->objectName(), "tarvex_client_help");
    // itemAction maps an item id to its QAction, and for a submenu item that is the submenu's
    // menuAction. The index check shows the user-administration item sits directly after the
    // utilities separator, the slot later inserts use.
    EXPECT_EQ(menu.itemAction(menu.m_UserAdminItemId), menu.m_pUserAdminMenu->menuAction());
    EXPECT_TRUE(menu.itemAction(menu.m_UtilitiesSeparatorId)->isSeparator());
    EXPECT_EQ(menu.indexOf(menu.m_UtilitiesSeparatorId) + 1, menu.indexOf(menu.m_UserAdminItemId));
}

TEST(TrayMenu, noEntryHasAKeyboardShortcut) {
    tvcTrayMenu menu;
    // The static_cast lets the initializer list deduce one element type, QMenu*, from the tray
    // menu and the submenu pointer.
    for (QMenu* m : {static_cast<QMenu*>(&menu), menu.m_pUtilitiesMenu})
        for (const QAction* action : m->actions())
            EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
}

TEST(TrayMenu, deletingTheMenuDeletesItsSubmenusAndEveryAction) {
    auto menu = std::make_unique<tvcTrayMenu>();
    // A QPointer becomes null once its QObject is destroyed, so every pointer reading null after
    // reset shows the menu deleted these submenus and actions with itself.
    std::vector<QPointer<QObject>> parts{menu->m_pUtilitiesMenu, menu->m_pUserAdminMenu, menu->m_pLoginAction,
                                         menu->m_pQuitAction,    menu->m_pPurgeAction,   menu->m_pMessageToUserAction};
    menu.reset();
    for (const auto& part : parts)
        EXPECT_TRUE(part.isNull());
}

TEST(TrayMenu, itemsInsertedAfterTheUtilitiesSeparatorCanBeHiddenAndRemovedById) {
    tvcTrayMenu menu;
    QMenu first, second;
    // Inserting twice at the same index pushes the earlier item down by one: with at equal to 10,
    // the second item lands at 10 and the first moves to 11.
    const int at = menu.indexOf(menu.m_UtilitiesSeparatorId) + 1;
    const int firstId = menu.insertItem(QStringLiteral("User Administration for ACME"), &first, at);
    const int secondId = menu.insertItem(QStringLiteral("User Administration for OTHER"), &second, at);
    EXPECT_EQ(menu.indexOf(secondId), at);
    EXPECT_EQ(menu.indexOf(firstId), at + 1);
    EXPECT_EQ(menu.itemAction(firstId)->text(), "User Administration for ACME");

    // After removeItem the id no longer resolves: indexOf gives -1 and itemAction gives null. Only
    // the removed item's submenu action leaves the menu; the other stays.
    menu.setItemVisible(firstId, false);
    EXPECT_FALSE(menu.isItemVisible(firstId));
    menu.removeItem(firstId);
    EXPECT_EQ(menu.indexOf(firstId), -1);
    EXPECT_EQ(menu.itemAction(firstId), nullptr);
    EXPECT_FALSE(menu.actions().contains(first.menuAction()));
    EXPECT_TRUE(menu.actions().contains(second.menuAction()));
}

// A receiver of the per-tree entries.
class TreeReceiver : public QObject {
public:
    // Names are kept in call order, so the test sees both which tree was reported and how many
    // times.
    void edit(std::string tree) { trees.push_back(std::move(tree)); }
    std::vector<std::string> trees;
};

TEST(TrayUtilsMenuAction, eachChoiceReportsExactlyItsTreeOnce) {
    tvctest::TraceCapture trace;
    TreeReceiver receiver;
    QObject owner;
    // Both actions share one receiver and owner and differ only in object name and in the tree
    // name passed last. Each trigger should call edit with that action's own tree.
    tvcUtilsMenuAction acme(QStringLiteral("Edit Login Script..."), QIcon(), QKeySequence(), &receiver,
                            &TreeReceiver::edit, &owner, QStringLiteral("tarvex_edit_login_script_ACME"), "ACME");
    tvcUtilsMenuAction other(QStringLiteral("Edit Login Script..."), QIcon(), QKeySequence(), &receiver,
                             &TreeReceiver::edit, &owner, QStringLiteral("tarvex_edit_login_script_Other Tree"),
                             "Other Tree");
    acme.trigger();
    other.trigger();
    acme.trigger();
    EXPECT_EQ(receiver.trees, (std::vector<std::string>{"ACME", "Other Tree", "ACME"}));
    // matching counts captured trace lines containing the text: three triggers give three lines,
    // and exactly one of them names the second tree.
    EXPECT_EQ(trace.matching("Menu Choosen for tree ").size(), 3u);
    EXPECT_EQ(trace.matching("Menu Choosen for tree Other Tree").size(), 1u);

    // setTreeName changes the tree reported by later triggers but leaves the object name set at
    // construction.
    acme.setTreeName("RENAMED");
    acme.trigger();
    EXPECT_EQ(receiver.trees.back(), "RENAMED");
    EXPECT_EQ(acme.objectName(), "tarvex_edit_login_script_ACME");
}

TEST(WaitForTrayInterface, waitsOnlyForAPositiveTimeAndAlwaysAnswersTrue) {
    using namespace std::chrono;
    struct Case {
        int value;
        milliseconds atLeast;
        milliseconds below;
    };
    tvctest::TraceCapture trace;
    // Zero and negative values must return at once, under 50 ms; 300 must wait at least 300 ms and
    // less than 600 ms. The call is expected to return true in every case.
    for (const Case& c : {Case{0, 0ms, 50ms}, Case{-1500, 0ms, 50ms}, Case{300, 300ms, 600ms}}) {
        const auto started = steady_clock::now();
        EXPECT_TRUE(WaitForTrayInterface(c.value));
        const auto waited = steady_clock::now() - started;
        EXPECT_GE(waited, c.atLeast) << c.value;
        EXPECT_LT(waited, c.below) << c.value;
    }
    // Both the positive value and the negative one are traced once each, with the value as given.
    EXPECT_EQ(trace.matching("WaitForTrayInterface 300 ms").size(), 1u);
    EXPECT_EQ(trace.matching("WaitForTrayInterface -1500 ms").size(), 1u);
}

} // namespace
