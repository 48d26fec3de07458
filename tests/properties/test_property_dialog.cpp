// The property dialog against the simulated network: which pages an entry
// gets, what the user's rights enable, attributes and trustees stored by
// Apply, and the placeholder when no page is left.
#include "frmBREPropertyImpl.h"
#include "frmPropertiesEmptyImpl.h"
#include "krnTEPropertyEngine.h"
#include "propertyTestSupport.h"
#include "tvcNSEntryInfo.h"
#include "vkBDAPTreeView.h"
#include "vkTreeViewRootItem.h"
#include "vkTrusteeListView.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using tvctest::child;
using tvctest::PropertyWorkstation;

// A second business engine on the same network: what the server holds now.
struct ServerView {
    // Built per check, so each read goes to the server after the dialog's stores and not to the
    // station engine's state.
    krnTEPropertyEngine krn;
    explicit ServerView(const std::string& entryPath) {
        krn.setServerName("FS1");
        krn.setEntryPath(entryPath);
    }
};

// Returns the first entry whose user name begins with nameStart (rfind at position 0 is a prefix
// test), or nullptr when none does; the pointer points into the given list and lives only as long
// as it.
const absTrusteeEntry* findTrustee(const std::list<absTrusteeEntry>& trustees, const std::string& nameStart) {
    for (const absTrusteeEntry& entry : trustees)
        if (entry.getUserName().rfind(nameStart, 0) == 0)
            return &entry;
    return nullptr;
}

// Opens the tree along the names (below its root) and returns the last item.
QTreeWidgetItem* openTreePath(vkBDAPTreeView* view, const QStringList& names) {
    // Starts at the root; each level is opened before its children are searched, so the next name
    // is looked for among the children the item shows once open.
    QTreeWidgetItem* item = view->getRootItem();
    for (const QString& name : names) {
        view->setOpen(item, true);
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < item->childCount() && found == nullptr; ++i)
            if (item->child(i)->text(0) == name)
                found = item->child(i);
        // EXPECT records the missing name and lets the loop go on, so the early nullptr return is
        // what stops the walk; callers then stop at their own ASSERT_NE.
        EXPECT_NE(found, nullptr) << "no " << name.toStdString() << " below " << item->text(0).toStdString();
        if (found == nullptr)
            return nullptr;
        item = found;
    }
    return item;
}

// One bool per widget, in the widgets' order, so the result compares directly with a vector of
// expected states.
std::vector<bool> enabledStates(const QList<QWidget*>& widgets) {
    std::vector<bool> states;
    for (QWidget* widget : widgets)
        states.push_back(widget->isEnabled());
    return states;
}

// --- Pages per entry kind ---

TEST(PropertyDialogPages, eachEntryKindKeepsItsPagesAndCaption) {
    struct Case {
        const char* entryPath;
        QStringList tabs;
        QString caption;
    };
    // A file, a folder, a home folder given with a backslash, a volume with and without its
    // trailing backslash, and two folders joined by '*', whose caption names the first followed by
    // ",...".
    const Case cases[] = {
        {"DATA:public/readme.txt", {"File Information", "Tarvex Rights"}, "readme.txt Properties"},
        {"DATA:public", {"Folder Information", "Tarvex Rights"}, "public Properties"},
        {"DATA:home\\alice", {"Folder Information", "Tarvex Rights"}, "alice Properties"},
        {"DATA:", {"Volume Statistics", "Volume Information"}, "Volume Properties"},
        {"DATA:\\", {"Volume Statistics", "Volume Information"}, "Volume Properties"},
        {"DATA:public*DATA:sales", {"Folder Information", "Tarvex Rights"}, "public,... Properties"},
    };
    for (const Case& c : cases) {
        PropertyWorkstation station;
        station.loginAdmin();
        frmBREPropertyImpl* dialog = station.open(c.entryPath);
        EXPECT_EQ(tvctest::tabTitles(dialog), c.tabs) << c.entryPath;
        EXPECT_EQ(dialog->windowTitle(), c.caption) << c.entryPath;
        EXPECT_TRUE(dialog->isVisible()) << c.entryPath;
        EXPECT_FALSE(dialog->placeholder()->isVisible()) << c.entryPath;
        // The combine box is enabled only when the path holds a '*', that is for several entries
        // at once.
        EXPECT_EQ(child<QCheckBox>(dialog, "CheckBox_CombineMultipleTrustees")->isEnabled(),
                  std::string(c.entryPath).find('*') != std::string::npos)
            << c.entryPath;
    }
}

// The pages are chosen by the kind of entry before anything is read: a failing read of the
// volume leaves a file or folder with its own pages, and a file or folder reads nothing of
// its volume. A folder's space restriction is measured against the volume's space, so a
// folder does read that.
TEST(PropertyDialogPages, aFailingReadOfTheVolumeLeavesThePagesOfTheEntrysKind) {
    struct Case {
        const char* failing;
        const char* entryPath;
        QStringList tabs;
        QString caption;
        // How many error dialogs the second open is expected to show.
        int errors;
    };
    const QStringList volumePages{"Volume Statistics", "Volume Information"};
    // Only a volume reports the injected failure (one error); a file with either read failing, and
    // a folder whose user space restriction read fails, show none.
    const Case cases[] = {
        {"getUserSpaceRestriction",
         "DATA:public/readme.txt",
         {"File Information", "Tarvex Rights"},
         "readme.txt Properties",
         0},
        {"getVolumeSpaceInfo",
         "DATA:public/readme.txt",
         {"File Information", "Tarvex Rights"},
         "readme.txt Properties",
         0},
        {"getUserSpaceRestriction", "DATA:public", {"Folder Information", "Tarvex Rights"}, "public Properties", 0},
        {"getUserSpaceRestriction", "DATA:", volumePages, "Volume Properties", 1},
        {"getVolumeSpaceInfo", "DATA:", volumePages, "Volume Properties", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " on " + c.entryPath);
        PropertyWorkstation station;
        station.loginAdmin();
        // Taken before any open; open reuses this same dialog, so the checks below look at the one
        // the second open refilled.
        frmBREPropertyImpl* dialog = station.engine().getPropertyForm();
        // The dialog shows another kind of entry first, as the tray's kept dialog may.
        station.open(std::string(c.entryPath) == "DATA:" ? "DATA:public/readme.txt" : "DATA:");
        // The fault goes in after the first open, so only reads done by the second open fail, each
        // with the code given to addFault.
        station.net().store().addFault(c.failing, 0x8801);
        // Created right before the open, so the count holds only the error dialogs that open
        // shows.
        tvctest::ErrorDialogWatch errors;
        station.open(c.entryPath);
        EXPECT_EQ(errors.shown().count, c.errors);
        EXPECT_EQ(tvctest::tabTitles(dialog), c.tabs);
        EXPECT_EQ(dialog->windowTitle(), c.caption);
    }
}

// No entry is opened and nobody logs in, so these are the dialog's pages and caption as first
// built.
TEST(PropertyDialogPages, aFreshDialogHasTheVolumePagesAndTheRightsPage) {
    PropertyWorkstation station;
    frmBREPropertyImpl* dialog = station.engine().getPropertyForm();
    EXPECT_EQ(tvctest::tabTitles(dialog), (QStringList{"Volume Statistics", "Volume Information", "Tarvex Rights"}));
    EXPECT_EQ(dialog->windowTitle(), "[UNDEFINED] Properties");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(station.engine().getPropertyForm(), dialog) << "the engine keeps one dialog";
}

TEST(PropertyDialogPages, theLegendBoxesShowTheirColoursInsideABlackLine) {
    PropertyWorkstation station;
    frmBREPropertyImpl* dialog = station.engine().getPropertyForm();
    // The same four colours serve the disk, directory and user restriction boxes, each as an
    // absolute and a percentage box.
    const QColor free(0xff, 0x00, 0xff), compressed(0x00, 0xff, 0x00), purgable(0xff, 0x00, 0x00),
        used(0x00, 0x00, 0xff);
    const struct {
        const char* box;
        QColor colour;
    } cases[] = {
        {"DiskUsageFreeBox", free},
        {"DiskUsageCompressedBox", compressed},
        {"DiskUsagePurgableBox", purgable},
        {"DiskUsageUsedBox", used},
        {"DiskUsageFreePerBox", free},
        {"DiskUsageCompressedPerBox", compressed},
        {"DiskUsagePurgablePerBox", purgable},
        {"DiskUsageUsedPerBox", used},
        {"DirUsageFreeBox", free},
        {"DirUsageUsedBox", used},
        {"DirUsageFreePerBox", free},
        {"DirUsageUsedPerBox", used},
        {"UsersRestUsedBox", used},
        {"UsersRestAvailBox", free},
        {"UsersRestUsedPerBox", used},
        {"UsersRestAvailPerBox", free},
    };
    // Each box is taken as its page shows it, the page opened by a click on its tab: a box that
    // fills nothing shows the page through.
    dialog->show();
    auto* tabs = child<QTabWidget>(dialog, "TabWidget_Main");
    // For each box its tab is clicked first; a box on a hidden page would grab as nothing.
    for (const auto& c : cases) {
        auto* box = child<QFrame>(dialog, c.box);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(box))
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        ASSERT_TRUE(box->isVisible()) << c.box;
        // The grab is taken from the parent over the box's geometry, so any pixel the box does not
        // paint shows the page behind it and fails the colour check.
        const QImage picture = box->parentWidget()->grab(box->geometry()).toImage();
        // A 10x10 box: rows and columns 0 and 9 must be the black line, and points from 1 to 8 the
        // fill.
        ASSERT_EQ(picture.size(), QSize(10, 10)) << c.box;
        // All four corners and the middle of the top and left edges.
        for (const QPoint edge : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 9), QPoint(9, 9), QPoint(5, 0), QPoint(0, 5)})
            EXPECT_EQ(picture.pixelColor(edge), QColor(Qt::black)) << c.box << " at " << edge.x() << "," << edge.y();
        for (const QPoint inside : {QPoint(1, 1), QPoint(5, 5), QPoint(8, 8)})
            EXPECT_EQ(picture.pixelColor(inside), c.colour) << c.box << " at " << inside.x() << "," << inside.y();
    }
}

TEST(PropertyDialogPages, rightsOnlyModeKeepsOnlyTheRightsPageAndReadsNoEffectiveRights) {
    PropertyWorkstation station;
    station.loginAdmin();
    // The second argument of open asks for rights-only mode.
    frmBREPropertyImpl* dialog = station.open("DATA:public/readme.txt", true);
    EXPECT_EQ(tvctest::tabTitles(dialog), QStringList{"Tarvex Rights"});
    EXPECT_EQ(dialog->windowTitle(), "Tarvex Services");
    EXPECT_TRUE(dialog->isRightsOnlyMode());
    // Both the first and the last effective-rights labels stay disabled, as no effective rights
    // are read in this mode.
    for (const char* label : {"TextLabel_ER_Read_Rights", "TextLabel_ER_Supervisor_Rights"})
        EXPECT_FALSE(child<QLabel>(dialog, label)->isEnabled()) << label;

    // The mode stays for the next entry, a volume included.
    station.open("DATA:");
    // A volume would otherwise get its two volume pages; here the rights page alone stays.
    EXPECT_EQ(tvctest::tabTitles(dialog), QStringList{"Tarvex Rights"});
}

TEST(PropertyDialogPages, withNoPageLeftThePlaceholderNamesTheWholeEntryPath) {
    struct Case {
        const char* entryPath;
        bool rightsOnly;
        bool rightsPageOption;
        QString caption;
        QString nameLabel;
    };
    // A multi-entry path, a volume, and a file in rights-only mode; every case turns all four page
    // options off, so none keeps a page.
    const Case cases[] = {
        {"DATA:public*DATA:sales", false, false, "Entry Properties", "Entry Name:"},
        {"DATA:", false, false, "Volume Properties", "Volume Name:"},
        {"DATA:public/readme.txt", true, false, "Entry Properties", "Entry Name:"},
    };
    for (const Case& c : cases) {
        PropertyWorkstation station;
        station.loginAdmin();
        // Arguments in the order file/folder, rights, volume information, volume statistics, as
        // the Case of the next test names them.
        station.setPageOptions(false, c.rightsPageOption, false, false);
        frmBREPropertyImpl* dialog = station.open(c.entryPath, c.rightsOnly);
        frmPropertiesEmptyImpl* placeholder = dialog->placeholder();
        EXPECT_TRUE(dialog->noPageLeft()) << c.entryPath;
        EXPECT_FALSE(dialog->isVisible()) << c.entryPath;
        ASSERT_TRUE(placeholder->isVisible()) << c.entryPath;
        EXPECT_EQ(placeholder->windowTitle(), c.caption) << c.entryPath;
        EXPECT_EQ(child<QLabel>(placeholder, "TextLabel_Path")->text(), c.nameLabel) << c.entryPath;
        // The label holds the path exactly as opened, '*' and every entry included.
        EXPECT_EQ(child<QLabel>(placeholder, "TextLabel_InfoValue")->text(), QString(c.entryPath)) << c.entryPath;

        // OK of the placeholder must hide it again.
        child<QPushButton>(placeholder, "PushButton_Ok")->click();
        EXPECT_FALSE(placeholder->isVisible()) << c.entryPath;
    }
}

TEST(PropertyDialogPages, eachPageOptionRemovesItsPages) {
    struct Case {
        bool fileFolder, rights, volumeInformation, volumeStatistics;
        const char* entryPath;
        QStringList tabs;
    };
    // Each case turns exactly one option off and picks an entry that would otherwise show that
    // option's page, so the remaining tab names the page left.
    const Case cases[] = {
        {false, true, true, true, "DATA:public", {"Tarvex Rights"}},
        {true, false, true, true, "DATA:public", {"Folder Information"}},
        {true, true, false, true, "DATA:", {"Volume Statistics"}},
        {true, true, true, false, "DATA:", {"Volume Information"}},
    };
    for (const Case& c : cases) {
        PropertyWorkstation station;
        station.loginAdmin();
        station.setPageOptions(c.fileFolder, c.rights, c.volumeInformation, c.volumeStatistics);
        EXPECT_EQ(tvctest::tabTitles(station.open(c.entryPath)), c.tabs) << c.entryPath;
    }
}

// --- What the user's rights enable ---

TEST(PropertyDialogRights, theUsersRightsOnTheEntryEnableTheWidgets) {
    struct Case {
        const char* user;
        const char* entryPath;
        bool modify, accessControl, supervisor;
        // Read, Write, Erase, Create, Modify, File Scan, Access Control, Supervisor
        std::vector<bool> effectiveRights;
    };
    // admin holds every right on public; alice holds all but Access Control and Supervisor in her
    // home folder, and only Read and File Scan on public.
    const Case cases[] = {
        {"admin", "DATA:public", true, true, true, {true, true, true, true, true, true, true, true}},
        {"alice", "DATA:home/alice", true, false, false, {true, true, true, true, true, true, false, false}},
        {"alice", "DATA:public", false, false, false, {true, false, false, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        PropertyWorkstation station;
        // Any user other than "admin" logs in as alice.
        if (std::string(c.user) == "admin")
            station.loginAdmin();
        else
            station.loginAlice();
        frmBREPropertyImpl* dialog = station.open(c.entryPath);
        const std::string what = std::string(c.user) + " on " + c.entryPath;

        // Folder and file attribute boxes are enabled exactly when the user holds Modify.
        for (const char* box : {"CheckBox_ReadOnly_Folder", "CheckBox_DeleteInhibit_Folder", "CheckBox_ReadOnly_File",
                                "CheckBox_CopyInhibit_File"})
            EXPECT_EQ(child<QCheckBox>(dialog, box)->isEnabled(), c.modify) << what << " " << box;
        EXPECT_EQ(child<vkBDAPTreeView>(dialog, "BDAPTreeView")->isEnabled(), c.accessControl) << what;
        EXPECT_EQ(child<QPushButton>(dialog, "PushButton_SpaceRestrictions")->isEnabled(), c.supervisor) << what;
        // Add and Remove are checked only without Access Control, where they must stay off
        // whatever is selected; with it their state depends on the selection.
        if (!c.accessControl) {
            EXPECT_FALSE(child<QPushButton>(dialog, "PushButton_Add")->isEnabled()) << what;
            EXPECT_FALSE(child<QPushButton>(dialog, "PushButton_Remove")->isEnabled()) << what;
        }
        // The rights filters button is enabled for every user and entry here.
        EXPECT_TRUE(child<QPushButton>(dialog, "PushButton_RightsFilters")->isEnabled()) << what;

        // Same order as the effective rights listed in the Case.
        const QList<QWidget*> labels = {child<QLabel>(dialog, "TextLabel_ER_Read_Rights"),
                                        child<QLabel>(dialog, "TextLabel_ER_Write_Rights"),
                                        child<QLabel>(dialog, "TextLabel_ER_Erase_Rights"),
                                        child<QLabel>(dialog, "TextLabel_ER_Create_Rights"),
                                        child<QLabel>(dialog, "TextLabel_ER_Modify_Rights"),
                                        child<QLabel>(dialog, "TextLabel_ER_FileScan_Rights"),
                                        child<QLabel>(dialog, "TextLabel_ER_AccessControl_Rights"),
                                        child<QLabel>(dialog, "TextLabel_ER_Supervisor_Rights")};
        EXPECT_EQ(enabledStates(labels), c.effectiveRights) << what;
    }
}

TEST(PropertyDialogRights, rightsWithoutAccessControlShowTheTrusteesButCannotChangeThem) {
    PropertyWorkstation station;
    station.loginAlice();
    // Rights-only mode as alice on public, where she lacks Access Control.
    frmBREPropertyImpl* dialog = station.open("DATA:public", true);
    auto* list = child<vkTrusteeListView>(dialog, "TrusteeListView");
    ASSERT_GT(list->topLevelItemCount(), 0);
    // A selected row is what would enable Remove for a user allowed to change trustees.
    list->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(child<QPushButton>(dialog, "PushButton_Remove")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "PushButton_Add")->isEnabled());
    // Every flag of every shown entry is disabled, so no right can be toggled in the list.
    for (const absTrusteeEntry& entry : list->getTrusteeEntries())
        for (int flag = 0; flag < absTrusteeEntry::FlagCount; ++flag)
            EXPECT_FALSE(entry.isFlagEnabled(flag)) << entry.getUserName() << " flag " << flag;
}

// --- Attributes ---

std::uint32_t serverAttributes(const std::string& entryPath) {
    // A fresh server view each call, so the value is the one stored after Apply.
    ServerView server(entryPath);
    return server.krn.getEntryInfo().getAttributes().getData();
}

TEST(PropertyDialogAttributes, aClickedBoxIsStoredByApplyAndBitsWithoutABoxStay) {
    struct Case {
        const char* entryPath;
        const char* box;
        std::uint32_t bit;
    };
    // Two boxes of the file page and two of the folder page, each with the attribute bit it stands
    // for.
    const Case cases[] = {
        {"DATA:public/readme.txt", "CheckBox_Hidden_File", 0x2},
        {"DATA:public/readme.txt", "CheckBox_CopyInhibit_File", 0x80000},
        {"DATA:public", "CheckBox_Archive_Folder", 0x20},
        {"DATA:public", "CheckBox_DontCompress_Folder", 0x8000000},
    };
    for (const Case& c : cases) {
        PropertyWorkstation station;
        station.loginAdmin();
        // The system bit has no box on either page.
        station.krn().setServerName("FS1");
        station.krn().setEntryPath(c.entryPath);
        // Set through the station's engine before the dialog opens, so the dialog reads 0x4 as the
        // entry's current attributes.
        station.krn().setAttributes(0x4);
        frmBREPropertyImpl* dialog = station.open(c.entryPath);
        auto* apply = child<QPushButton>(dialog, "PushButton_Apply");
        // Nothing is changed yet, so Apply starts disabled.
        EXPECT_FALSE(apply->isEnabled()) << c.box;

        child<QCheckBox>(dialog, c.box)->click();
        EXPECT_TRUE(apply->isEnabled()) << c.box;
        apply->click();

        // Stored value is the start bit plus the clicked one, e.g. 0x4 | 0x2 = 0x6 for Hidden; a
        // lost 0x4 would mean the dialog wrote bits it has no box for.
        EXPECT_EQ(serverAttributes(c.entryPath), 0x4u | c.bit) << c.box;
        EXPECT_FALSE(apply->isEnabled()) << c.box;
        // After Apply the dialog reloads from the server, and the box must still show checked.
        EXPECT_TRUE(child<QCheckBox>(dialog, c.box)->isChecked()) << c.box << " after the refresh";
    }
}

// The entry is removed by someone else while its dialog is open: Apply says so, naming the
// entry as the user knows it, without a trailing separator.
TEST(PropertyDialogAttributes, applyOnAnEntryRemovedMeanwhileNamesItWithoutATrailingSeparator) {
    const struct {
        const char* entryPath;
        const char* box;
        const char* named;
    } cases[] = {
        {"DATA:public/readme.txt", "CheckBox_Hidden_File", "[DATA:public\\readme.txt] does not exist on FS1"},
        {"DATA:public", "CheckBox_Hidden_Folder", "[DATA:public] does not exist on FS1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryPath);
        PropertyWorkstation station;
        station.loginAdmin();
        frmBREPropertyImpl* dialog = station.open(c.entryPath);
        // Deletes the host copy behind the entry: the volume root, "/", and the path after
        // "DATA:", e.g. root + "/public/readme.txt".
        std::filesystem::remove_all(station.net().volumeRoot("FS1", "DATA") + "/" +
                                    std::string(c.entryPath).substr(std::string("DATA:").size()));
        auto* box = child<QCheckBox>(dialog, c.box);
        // The page of the box, chosen by a click on its tab.
        auto* tabs = dialog->findChild<QTabWidget*>("TabWidget_Main");
        for (QWidget* page : {dialog->getFilePage(), dialog->getFolderPage()})
            if (page->isAncestorOf(box) && tabs->indexOf(page) >= 0)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
        // Clicked near its left edge at half height, where the indicator sits, as a user would
        // click it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
        tvctest::ErrorDialogWatch errors;
        QTest::mouseClick(child<QPushButton>(dialog, "PushButton_Apply"), Qt::LeftButton);
        EXPECT_EQ(errors.shown().count, 1);
        // The message names the entry with a backslash separator and no trailing one, even though
        // the file was opened with '/'.
        EXPECT_EQ(errors.shown().description, c.named);
    }
}

TEST(PropertyDialogAttributes, aFailedStoreKeepsTheEditsAndTheOtherStoresStillRun) {
    PropertyWorkstation station;
    station.loginAdmin();
    frmBREPropertyImpl* dialog = station.open("DATA:public");
    auto* list = child<vkTrusteeListView>(dialog, "TrusteeListView");
    auto* hidden = child<QCheckBox>(dialog, "CheckBox_Hidden_Folder");
    auto* apply = child<QPushButton>(dialog, "PushButton_Apply");
    // Two edits: the group's row goes, the folder becomes hidden.
    QTreeWidgetItem* team = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).startsWith("Team"))
            team = list->topLevelItem(i);
    ASSERT_NE(team, nullptr);
    // A click at x = 20 lands in the first column of Team's row and makes it the selected row for
    // Remove.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->visualItemRect(team).center().y()));
    QTest::mouseClick(child<QPushButton>(dialog, "PushButton_Remove"), Qt::LeftButton);
    ASSERT_EQ(findTrustee(list->getTrusteeEntries(), "Team"), nullptr);
    dialog->findChild<QTabWidget*>("TabWidget_Main")->setCurrentWidget(dialog->getFolderPage());
    QTest::mouseClick(hidden, Qt::LeftButton, {}, QPoint(8, hidden->height() / 2));
    ASSERT_TRUE(hidden->isChecked());

    // The trustee store is refused once.
    station.net().store().addFault("setTrusteeEntryList", 0x8801);
    {
        tvctest::ErrorDialogWatch errors;
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(errors.shown().count, 1);
    }
    // Bit 0x2 is the Hidden bit clicked above, stored although the trustee store failed.
    EXPECT_EQ(serverAttributes("DATA:public") & 0x2u, 0x2u) << "the attribute store still ran";
    EXPECT_EQ(findTrustee(list->getTrusteeEntries(), "Team"), nullptr) << "the edit is kept";
    EXPECT_TRUE(hidden->isChecked());
    // Apply stays enabled because the trustee change is still pending.
    EXPECT_TRUE(apply->isEnabled()) << "the trustee change is still to be stored";

    // Another try stores what failed.
    QTest::mouseClick(apply, Qt::LeftButton);
    // The second Apply meets no fault; Apply disabled and the server without Team show the retry
    // stored the list.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(findTrustee(ServerView("DATA:public").krn.getLocalTrustees(), "Team"), nullptr);
}

TEST(PropertyDialogAttributes, readOnlyLocksTheInhibitBoxesOnlyWhenABoxIsClicked) {
    struct Step {
        // nullptr means no click: the state right after the dialog has read the entry.
        const char* box; // clicked
        bool renameChecked, renameEnabled;
    };
    struct Case {
        const char* name;
        std::uint32_t start;
        std::vector<Step> steps;
        std::uint32_t stored;
    };
    // First case starts read-only (0x1): loading leaves the inhibit boxes unchecked and free,
    // clicking Hidden checks and locks them, unchecking read-only unchecks and frees them, so
    // Apply stores 0x2. Second case starts with 0x60001 and unchecking read-only at once keeps
    // both inhibit boxes checked, so only 0x1 is dropped and 0x60000 is stored.
    const Case cases[] = {
        {"filling never locks; any click does; unchecking read-only frees them",
         0x1,
         {{nullptr, false, true}, {"CheckBox_Hidden_File", true, false}, {"CheckBox_ReadOnly_File", false, true}},
         0x2},
        {"unchecking read-only right after a refresh keeps the inhibit boxes",
         0x60001,
         {{"CheckBox_ReadOnly_File", true, true}},
         0x60000},
    };
    for (const Case& c : cases) {
        PropertyWorkstation station;
        station.loginAdmin();
        station.krn().setServerName("FS1");
        station.krn().setEntryPath("DATA:public/readme.txt");
        station.krn().setAttributes(c.start);
        frmBREPropertyImpl* dialog = station.open("DATA:public/readme.txt");
        auto* rename = child<QCheckBox>(dialog, "CheckBox_RenameInhibit_File");
        auto* remove = child<QCheckBox>(dialog, "CheckBox_DeleteInhibit_File");
        for (const Step& step : c.steps) {
            if (step.box != nullptr)
                child<QCheckBox>(dialog, step.box)->click();
            const std::string what = std::string(c.name) + ", after " + (step.box ? step.box : "the refresh");
            EXPECT_EQ(rename->isChecked(), step.renameChecked) << what;
            EXPECT_EQ(rename->isEnabled(), step.renameEnabled) << what;
            // Delete inhibit follows rename inhibit in every step, both checked and enabled state.
            EXPECT_EQ(remove->isChecked(), rename->isChecked()) << what;
            EXPECT_EQ(remove->isEnabled(), rename->isEnabled()) << what;
        }
        // Apply stores what the last step left, compared with the expected stored value.
        child<QPushButton>(dialog, "PushButton_Apply")->click();
        EXPECT_EQ(serverAttributes("DATA:public/readme.txt"), c.stored) << c.name;
    }
}

TEST(PropertyDialogAttributes, theFilePageShowsTheEntrysInformation) {
    PropertyWorkstation station;
    station.loginAdmin();
    frmBREPropertyImpl* dialog = station.open("DATA:public/readme.txt");
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_SelectedFile_Value")->text(), "readme.txt");
    // "Read me" is seven bytes.
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_SizeValue_File")->text(), "0.0 KB (7 bytes)");
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_ArchivedValue_File")->text(), "Never Archived");
    EXPECT_NE(child<QLabel>(dialog, "TextLabel_OwnerValue_File")->text(), "[UNDEFINED]");
    EXPECT_FALSE(dialog->isDirectory());

    // A separate engine reads the entry from the server, so the owner and creation date are
    // compared with stored values and not with the dialog's own reads.
    ServerView server("DATA:public/readme.txt");
    const BFS::tvcNSEntryInfo info = server.krn.getEntryInfo();
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_OwnerValue_File")->text().toStdString(),
              server.krn.getNameByID(static_cast<int>(info.getCreatorID())));
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_CreatedValue_File")->text(),
              frmBREPropertyImpl::formatDateTime(&info.getCreationDate(), &info.getCreationTime()));
}

TEST(PropertyDialogAttributes, theFilePageShowsSizesOfFourGigabytesAndMoreInFull) {
    PropertyWorkstation station;
    station.loginAdmin();
    // Sparse: the size is what counts, not the blocks it takes.
    const std::string host = station.net().volumeRoot("FS1", "DATA") + "/public/image.iso";
    // 5 << 30 is 5 368 709 120 bytes, beyond what 32 bits hold.
    const std::uint64_t size = 5ull << 30;
    // Creates an empty file, then truncate extends it to the full size without writing its data.
    std::ofstream(host, std::ios::binary).close();
    ASSERT_EQ(::truncate(host.c_str(), static_cast<off_t>(size)), 0);
    frmBREPropertyImpl* dialog = station.open("DATA:public/image.iso");
    // 5 368 709 120 / 2^30 = 5.0 GB, and the byte count is grouped by threes with spaces.
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_SizeValue_File")->text(), "5.0 GB (5 368 709 120 bytes)");
}

// --- Trustees ---

TEST(PropertyDialogTrustees, addFromTheTreeRemoveAndApplyStoreTheList) {
    PropertyWorkstation station;
    station.loginAdmin();
    frmBREPropertyImpl* dialog = station.open("DATA:public");
    auto* list = child<vkTrusteeListView>(dialog, "TrusteeListView");
    auto* tree = child<vkBDAPTreeView>(dialog, "BDAPTreeView");
    auto* add = child<QPushButton>(dialog, "PushButton_Add");
    auto* remove = child<QPushButton>(dialog, "PushButton_Remove");
    auto* apply = child<QPushButton>(dialog, "PushButton_Apply");

    // Team must be a trustee of public to begin with, as it is removed below.
    const absTrusteeEntry* team = findTrustee(list->getTrusteeEntries(), "Team");
    ASSERT_NE(team, nullptr);

    // Only users, groups, organizational units and organizations can be added.
    tree->getRootItem()->setSelected(true);
    EXPECT_FALSE(add->isEnabled()) << "the root";
    QTreeWidgetItem* sales = openTreePath(tree, {"Acme", "Sales"});
    ASSERT_NE(sales, nullptr);
    // Selection cleared before each new one, so Add's state reflects a single selected item.
    tree->clearSelection();
    sales->setSelected(true);
    EXPECT_TRUE(add->isEnabled()) << "an organizational unit";
    QTreeWidgetItem* alice = openTreePath(tree, {"Acme", "Sales", "alice"});
    ASSERT_NE(alice, nullptr);
    tree->clearSelection();
    alice->setSelected(true);
    ASSERT_TRUE(add->isEnabled()) << "a user";

    const int before = list->topLevelItemCount();
    // Adds the selected alice; pressing Add again with her still selected must not add a second
    // row.
    add->click();
    EXPECT_EQ(list->topLevelItemCount(), before + 1);
    EXPECT_TRUE(apply->isEnabled());
    add->click();
    EXPECT_EQ(list->topLevelItemCount(), before + 1) << "the same object is added once";

    const absTrusteeEntry* added = findTrustee(list->getTrusteeEntries(), "alice");
    ASSERT_NE(added, nullptr);
    // A new trustee starts with Read and File Scan checked and Write unchecked, the mask Apply
    // stores below.
    EXPECT_TRUE(added->isFlagChecked(absTrusteeEntry::Read));
    EXPECT_TRUE(added->isFlagChecked(absTrusteeEntry::FileScan));
    EXPECT_FALSE(added->isFlagChecked(absTrusteeEntry::Write));
    // Supervisor is enabled on her entry because the logged-in user may grant it.
    EXPECT_TRUE(added->isFlagEnabled(absTrusteeEntry::Supervisor)) << "the administrator holds Supervisor";

    // Remove the group.
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).startsWith("Team"))
            list->topLevelItem(i)->setSelected(true);
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(findTrustee(list->getTrusteeEntries(), "Team"), nullptr);

    apply->click();
    EXPECT_FALSE(apply->isEnabled());
    ServerView server("DATA:public");
    // Read back through a separate engine: alice stored with exactly Read and File Scan, Team
    // gone.
    const auto stored = server.krn.getLocalTrustees();
    const absTrusteeEntry* storedAlice = findTrustee(stored, "alice");
    ASSERT_NE(storedAlice, nullptr);
    EXPECT_EQ(storedAlice->getRightsMask(), absRights::Read | absRights::FileScan);
    EXPECT_EQ(findTrustee(stored, "Team"), nullptr);
    // The dialog shows what the server holds now.
    EXPECT_NE(findTrustee(list->getTrusteeEntries(), "alice"), nullptr);
}

TEST(PropertyDialogTrustees, combineWritesOnlyTheUsersChangesToEveryOtherEntryOfThePath) {
    // Both settings of the combine box, each on a fresh station so one run's stores cannot reach
    // the other.
    for (const bool combine : {true, false}) {
        PropertyWorkstation station;
        // DATA:sales has trustees of its own that the dialog never shows: bob, and alice (given other rights
        // than the workstation gives her there) whom the user removes.
        station.net().store().exec(
            "INSERT OR REPLACE INTO trustees(volume_id, path, object_id, rights) SELECT volume_id, 'sales', o.id, "
            "65 FROM trustees, objects o WHERE path = 'public' AND o.name IN ('bob', 'alice')");
        // alice is also made a trustee of public, so the dialog shows her row and she can be
        // removed.
        station.net().store().exec("INSERT INTO trustees(volume_id, path, object_id, rights) SELECT volume_id, "
                                   "'public', o.id, 65 FROM trustees, objects o WHERE path = 'public' AND o.name = "
                                   "'alice'");
        station.loginAdmin();
        frmBREPropertyImpl* dialog = station.open("DATA:public*DATA:sales");
        auto* list = child<vkTrusteeListView>(dialog, "TrusteeListView");
        auto* combineBox = child<QCheckBox>(dialog, "CheckBox_CombineMultipleTrustees");
        ASSERT_TRUE(combineBox->isEnabled());
        // Clicked only when the box differs from the wanted state, since a click toggles it.
        if (combineBox->isChecked() != combine)
            QTest::mouseClick(combineBox, Qt::LeftButton, {}, QPoint(8, combineBox->height() / 2));
        ASSERT_EQ(combineBox->isChecked(), combine);
        // Team gets Write (a right toggled in the list is a change like any other); alice goes.
        QTreeWidgetItem* team = nullptr;
        QTreeWidgetItem* alice = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0).startsWith("Team"))
                team = list->topLevelItem(i);
            if (list->topLevelItem(i)->text(0).startsWith("alice"))
                alice = list->topLevelItem(i);
        }
        ASSERT_NE(team, nullptr);
        ASSERT_NE(alice, nullptr);
        const QHeaderView* header = list->header();
        // Click in the middle of column 3 on Team's row toggles that right; the mask expected
        // below shows it is Write added to Read and File Scan.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + header->sectionSize(3) / 2,
                                 list->visualItemRect(team).center().y()));
        // alice's row selected by a click in the first column, then removed, then Apply stores
        // both changes.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->visualItemRect(alice).center().y()));
        QTest::mouseClick(child<QPushButton>(dialog, "PushButton_Remove"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dialog, "PushButton_Apply"), Qt::LeftButton);

        ServerView publicDir("DATA:public");
        const auto publicTrustees = publicDir.krn.getLocalTrustees();
        const absTrusteeEntry* publicTeam = findTrustee(publicTrustees, "Team");
        ASSERT_NE(publicTeam, nullptr);
        // The first entry of the path always gets the edits, combine or not.
        EXPECT_EQ(publicTeam->getRightsMask(), absRights::Read | absRights::Write | absRights::FileScan);
        EXPECT_EQ(findTrustee(publicTrustees, "alice"), nullptr);

        ServerView sales("DATA:sales");
        const auto salesTrustees = sales.krn.getLocalTrustees();
        const absTrusteeEntry* salesTeam = findTrustee(salesTrustees, "Team");
        // Team reaches sales only with combine on, and then with the same rights as on public.
        EXPECT_EQ(salesTeam != nullptr, combine) << "combine " << combine;
        if (salesTeam != nullptr) {
            EXPECT_EQ(salesTeam->getRightsMask(), publicTeam->getRightsMask());
        }
        // bob was never shown in the list, so sales keeps him under either setting.
        EXPECT_NE(findTrustee(salesTrustees, "bob"), nullptr) << "never shown, never changed; combine " << combine;
        // alice is removed from sales only with combine on; without it sales keeps the trustee it
        // had.
        EXPECT_EQ(findTrustee(salesTrustees, "alice") == nullptr, combine) << "removed; combine " << combine;
    }
}

// --- Space restriction on the folder page ---

TEST(PropertyDialogSpace, theFolderPageShowsTheDirectoryRestriction) {
    PropertyWorkstation station;
    station.loginAdmin();
    frmBREPropertyImpl* dialog = station.open("DATA:public");
    // The folder has no restriction at first.
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_SpaceRestriction")->text(), "Unlimited");

    // 3 073 260 KB / 1024 / 1024 is about 2.93, shown as 2.9 GB with the KB figure grouped by
    // spaces.
    station.krn().modifySpaceRestriction(absSpaceRestriction::limitedTo(3073260));
    // The label changes only after reinitSpaceRestriction reads the restriction again.
    dialog->reinitSpaceRestriction();
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_SpaceRestriction")->text(), "2.9 GB (3 073 260 KB)");

    station.krn().modifySpaceRestriction(absSpaceRestriction::theFullRestriction());
    dialog->reinitSpaceRestriction();
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel_SpaceRestriction")->text(), "Full restriction");
    // Under a full restriction the available space label still shows a value.
    EXPECT_FALSE(child<QLabel>(dialog, "TextLabel_AvailableSpace")->text().isEmpty());
}

} // namespace
