// Names from the network and the disk may be as long as the file system allows:
// every dialog and box that shows one stays on the screen with all its buttons,
// shortens a name in a value label with the whole name in its tool tip, and
// wraps a message even inside a path that has no space. Pictures of each are left
// in <build>/screenshots/names to be looked at.
#include "BRSdk.h"
#include "IConfirm.h"
#include "MapComboBox.h"
#include "absLoginHistoryEntry.h"
#include "absLoginObject.h"
#include "absTrusteeEntry.h"
#include "bcpConnection2.h"
#include "bcpException.h"
#include "frmBREPropertyImpl.h"
#include "frmChangePassImpl.h"
#include "frmEffectiveRightsImpl.h"
#include "frmLoginImpl.h"
#include "frmMountImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmNewFileNameImpl.h"
#include "frmPropertiesEmptyImpl.h"
#include "frmPurge.h"
#include "frmPurgeFileImpl.h"
#include "frmRightsFiltersImpl.h"
#include "frmSalvage.h"
#include "frmUnmountImpl.h"
#include "guiConfirm.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngine.h"
#include "guiMessangerEngine.h"
#include "guiMountEngine.h"
#include "guiTEPropertyEngine.h"
#include "krnConnectionEngine.h"
#include "krnHistoryEngine.h"
#include "krnLoginEngine.h"
#include "krnOptionsEngine.h"
#include "krnPurgeSalvageEngine.h"
#include "krnPurgeSalvageThread.h"
#include "krnTEPropertyEngine.h"
#include "loggedInStation.h"
#include "simnetFixture.h"
#include "tvcScreenshot.h"
#include "tvcToolTip.h"
#include "vkModal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A name of `length` characters without a space, so no line can break between words.
std::string longName(const std::string& stem, std::size_t length, const std::string& end = std::string()) {
    std::string name;
    while (name.size() + end.size() < length)
        name += stem;
    name.resize(length - end.size());
    return name + end;
}

// Legal names: a file name may have 255 bytes, an object name 64 characters, a server name 47.
const std::string kFolder = longName("Quarterly_reports_of_the_northern_region_", 150);
const std::string kFile = longName("Minutes_of_the_board_meeting_", 150, ".txt");
const std::string kServer = longName("NORTHERN_REGION_FILESERVER_", 47);
const std::string kUser = longName("alexandra_catherine_montgomery_", 64);
const std::string kPath = "DATA:" + kFolder;
// A context of several long parts, a tree name of 32 characters.
const std::string kContext = longName("Regional_accounting_and_controlling_department_", 60) + "." +
                             longName("Northern_region_sales_division_headquarters_", 60) + "." +
                             longName("Quarterly_reports_of_the_northern_region_", 60) + ".Acme";
const std::string kTree = longName("NORTHERN_REGION_TREE_", 32);
// An owner named with its context: three units of 60 characters below Acme, 248 characters in all.
const std::string kUnits = longName("Regional_accounting_", 60) + "." + longName("Northern_sales_", 60) + "." +
                           longName("Quarterly_reports_", 60) + ".Acme";
const std::string kOwner = longName("maximilian_alexander_", 60) + "." + kUnits;
const std::string kOwned = longName("Owned_by_a_long_name_", 40);

std::string networkDescription() {
    return R"JSON({
  "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": ")JSON" +
           kUser + R"JSON(.Acme", "class": "User", "password": "long-pw" },
      { "name": ")JSON" +
           kUnits.substr(kUnits.find('.', kUnits.find('.') + 1) + 1) +
           R"JSON(", "class": "Organizational Unit" },
      { "name": ")JSON" +
           kUnits.substr(kUnits.find('.') + 1) + R"JSON(", "class": "Organizational Unit" },
      { "name": ")JSON" +
           kUnits + R"JSON(", "class": "Organizational Unit" },
      { "name": ")JSON" +
           kOwner + R"JSON(", "class": "User", "password": "owner-pw" } ] } ],
  "servers": [ { "name": ")JSON" +
           kServer + R"JSON(", "tree": "ACME", "context": "Acme", "volumes": [
      { "name": "SYS", "number": 0 },
      { "name": "DATA", "number": 1,
        "files": [ { "path": ")JSON" +
           kFolder + R"JSON(", "directory": true, "owner": ")JSON" + kUser + R"JSON(.Acme" },
                   { "path": ")JSON" +
           kFolder + "/" + kFile + R"JSON(", "content": "x" },
                   { "path": ")JSON" +
           kOwned + R"JSON(", "directory": true, "owner": ")JSON" + kOwner + R"JSON(" },
                   { "path": ")JSON" +
           kOwned + "/notes.txt" + R"JSON(", "content": "x", "owner": ")JSON" + kOwner +
           R"JSON(" } ],
        "deleted": [ { "path": ")JSON" +
           kFolder + "/" + kFile + R"JSON(", "content": "x",
                       "deleted_by": ")JSON" +
           kUser + R"JSON(.Acme" } ],
        "trustees": [ { "path": "", "object": ")JSON" +
           kUser + R"JSON(.Acme", "rights": "S" },
                      { "path": ")JSON" +
           kFolder + R"JSON(", "object": ")JSON" + kUser + R"JSON(.Acme", "rights": "RF" } ] } ] } ]
})JSON";
}

// The user of the long name logged in to the tree and the server, as the login dialog does it.
class LongNameStation : public tvctest::LoggedInStation {
public:
    LongNameStation() : LoggedInStation(networkDescription(), kUser, "long-pw", kServer) {}
};

// What every window showing a long name must do: lie on the screen, keep the text
// as it was given, show it whole (a value label in its tool tip, a message in lines).
void checkWindow(QWidget& window, const char* labelName, const std::string& name, const char* shot) {
    SCOPED_TRACE(shot);
    tvctest::captureWindow(window, SCREENSHOT_DIR, shot, 8);
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_LE(window.frameGeometry().width(), screen.width()) << "window " << window.frameGeometry().width() << " wide";
    EXPECT_LE(window.frameGeometry().height(), screen.height());
    EXPECT_TRUE(screen.contains(window.frameGeometry()));

    auto* label = window.findChild<QLabel*>(QString::fromLatin1(labelName));
    ASSERT_NE(label, nullptr) << labelName;
    const QString text = label->text();
    EXPECT_TRUE(text.contains(QString::fromStdString(name))) << "the text was changed: " << text.toStdString();
    // What the window shows of the label: all of it, or what its scrolling part shows.
    const QRect visible = label->visibleRegion().boundingRect();
    EXPECT_TRUE(screen.contains(QRect(label->mapToGlobal(visible.topLeft()), visible.size())));
    if (label->wordWrap()) {
        // The message is broken into lines as wide as the label, and every line is in its height.
        EXPECT_LE(label->minimumSizeHint().width(), label->width()) << "a word is cut off";
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // A message too tall for the screen scrolls, down to its last line.
        if (visible.height() < label->height()) {
            auto* scroll = qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget());
            ASSERT_NE(scroll, nullptr) << "the message is cut off";
            EXPECT_GE(window.frameGeometry().height(), screen.height() / 2) << "a scrolling part smaller than need be";
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), label->height() - scroll->viewport()->height());
        }
        return;
    }
    // A name too long for its label is shortened there and whole in the tool tip.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(tvctest::hoverToolTip(label, label->rect().center()).toStdString(), text.toStdString());
    // The screen with the tool tip over the window, to be looked at, once the server has painted it.
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(SCREENSHOT_DIR "/%1-tool-tip.png").arg(shot));
    for (const QWidget* tip : QApplication::topLevelWidgets()) {
        if (tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible()) {
            EXPECT_TRUE(screen.contains(tip->geometry())) << "the tool tip leaves the screen";
        }
    }
    QToolTip::hideText();
}

// A list or tree of a window that holds a long name: the cell is too narrow for it, and the
// pointer resting on the cell shows the cell's whole text; a short cell shows none.
void checkList(QWidget& window, const char* viewName, const std::string& name, const char* shot, int shortColumn = -1) {
    SCOPED_TRACE(shot);
    auto* view = window.findChild<QAbstractItemView*>(QString::fromLatin1(viewName));
    ASSERT_NE(view, nullptr) << viewName;
    const QAbstractItemModel* model = view->model();
    QModelIndex cell;
    for (int row = 0; row < model->rowCount() && !cell.isValid(); ++row)
        for (int column = 0; column < model->columnCount() && !cell.isValid(); ++column)
            if (model->index(row, column).data().toString().contains(QString::fromStdString(name)))
                cell = model->index(row, column);
    ASSERT_TRUE(cell.isValid()) << "no cell names " << name;
    const QString text = cell.data().toString();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->scrollTo(cell);
    const auto hover = [&](const QModelIndex& index) {
        const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
        return tvctest::hoverToolTip(view->viewport(), shown.center());
    };
    ASSERT_LT(view->visualRect(cell).intersected(view->viewport()->rect()).width(),
              view->fontMetrics().horizontalAdvance(text))
        << "the name fits its cell";
    EXPECT_EQ(hover(cell).toStdString(), text.toStdString());
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(SCREENSHOT_DIR "/%1-tool-tip.png").arg(shot));
    if (shortColumn >= 0) {
        EXPECT_EQ(hover(cell.siblingAtColumn(shortColumn)).toStdString(), "") << "a cell that shows its whole text";
    }
    QToolTip::hideText();
}

// A window with combo boxes whose lists hold long names: it lies on the screen, each box
// keeps its items as they were, and its list, opened with F4 as the user opens it, shows
// the longest item whole as far as the screen allows.
void checkCombos(QWidget& window, const std::vector<std::pair<const char*, std::string>>& boxes, const char* shot) {
    SCOPED_TRACE(shot);
    tvctest::captureWindow(window, SCREENSHOT_DIR, shot, 8);
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_LE(window.frameGeometry().width(), screen.width()) << "window " << window.frameGeometry().width() << " wide";
    EXPECT_TRUE(screen.contains(window.frameGeometry()));
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto& [name, item] : boxes) {
        SCOPED_TRACE(name);
        auto* box = window.findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        EXPECT_TRUE(screen.contains(QRect(box->mapToGlobal(QPoint(0, 0)), box->size())));
        const int index = box->findText(QString::fromStdString(item), Qt::MatchContains);
        ASSERT_GE(index, 0) << "the item was changed";
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box->lineEdit() != nullptr ? static_cast<QWidget*>(box->lineEdit()) : box, Qt::Key_F4);
        QAbstractItemView* list = box->view();
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 3000)) << "no list";
        const QRect popup(list->window()->geometry());
        EXPECT_TRUE(screen.contains(popup)) << "the list leaves the screen";
        const QRect shown = list->visualRect(box->model()->index(index, box->modelColumn()));
        // Only an item wider than the screen is shortened, in a list as wide as the screen,
        // and the pointer resting on it shows it whole.
        if (shown.width() > list->viewport()->width()) {
            EXPECT_EQ(popup.width(), screen.width()) << "the item is cut off in the list";
            EXPECT_EQ(
                tvctest::hoverToolTip(list->viewport(), QPoint(shown.left() + 40, shown.center().y())).toStdString(),
                box->itemText(index).toStdString());
        }
        EXPECT_GE(shown.width(), list->fontMetrics().horizontalAdvance(box->itemText(index)));
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral(SCREENSHOT_DIR "/%1-%2-list.png").arg(QLatin1String(shot), QLatin1String(name)));
        box->hidePopup();
        EXPECT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 3000));
    }
}

// A window opened by one tool or dialog, checked while it is shown.
struct Place {
    const char* shot;
    std::function<void(LongNameStation&)> open;
};

// The property dialog on an entry, as the tray's object-properties tool opens it.
void properties(const std::string& entry, const char* labelName, const std::string& name, const char* shot) {
    guiTEPropertyEngine engine;
    frmBREPropertyImpl* dialog = engine.getPropertyForm();
    engine.getkrnTEPropertyEngine()->setServerName(kServer);
    engine.getkrnTEPropertyEngine()->setEntryPath(entry);
    dialog->resetTreeView();
    dialog->refreshPropertyForm();
    dialog->show();
    checkWindow(*dialog, labelName, name, shot);
    dialog->hide();
}

// A modal dialog or box, checked from inside its modal loop and then closed.
vkModal::Answer checkModal(const char* labelName, const std::string& name, const char* shot, bool* seen) {
    return [=](QDialog& dialog) {
        *seen = true;
        checkWindow(dialog, labelName, name, shot);
        dialog.reject();
    };
}

template <class Dialog> void purgeOrSalvage(const char* shot) {
    krnPurgeSalvageEngine engine;
    engine.setPath(kPath);
    engine.setServerName(kServer);
    krnPurgeSalvageThread thread(&engine);
    Dialog dialog(&thread);
    dialog.show();
    checkWindow(dialog, "TextLabel_Directory", kPath, shot);
    checkList(dialog, "ItemslistView", kFile, (std::string(shot) + "-list").c_str());
}

// The path of a walk forty levels down, as an error names it.
const std::string kDeepPath = [] {
    std::string path = kPath;
    for (int level = 0; level < 3; ++level)
        path += "\\" + kFolder;
    return path;
}();

// A path of 8,399 characters, as long as a mapping of the workstation was seen to name.
const std::string kVeryLongPath = [] {
    std::string path = kPath;
    while (path.size() < 8399)
        path += "\\" + kFolder;
    path.resize(8399);
    return path;
}();

const Place kPlaces[] = {
    {"property-folder-long-name",
     [](LongNameStation&) {
         properties(kPath, "TextLabel_SelectedDirectory_Value", kFolder, "property-folder-long-name");
     }},
    {"property-file-long-name",
     [](LongNameStation&) {
         properties(kPath + "/" + kFile, "TextLabel_SelectedFile_Value", kFile, "property-file-long-name");
     }},
    // An owner named with its whole context, as long as a directory name gets.
    {"property-folder-long-owner",
     [](LongNameStation&) {
         properties("DATA:" + kOwned, "TextLabel_OwnerValue_Folder", kOwner, "property-folder-long-owner");
     }},
    {"property-file-long-owner",
     [](LongNameStation&) {
         properties("DATA:" + kOwned + "/notes.txt", "TextLabel_OwnerValue_File", kOwner, "property-file-long-owner");
     }},
    {"error-dialog-long-path",
     [](LongNameStation&) {
         bool seen = false;
         const std::string text = "The path [" + kDeepPath + "\\] leads out of its volume";
         vkModal::ScopedAnswer answer(checkModal("textErrorLabel", text, "error-dialog-long-path", &seen));
         guiExceptionProcessor(nullptr).ProcessException(bcpException(text, 5, __FILE__, __LINE__, "test"));
         EXPECT_TRUE(seen);
     }},
    {"error-dialog-very-long-path",
     [](LongNameStation&) {
         bool seen = false;
         const std::string text = "The path [" + kVeryLongPath + "] leads out of its volume";
         vkModal::ScopedAnswer answer(checkModal("textErrorLabel", text, "error-dialog-very-long-path", &seen));
         guiExceptionProcessor(nullptr).ProcessException(bcpException(text, 5, __FILE__, __LINE__, "test"));
         EXPECT_TRUE(seen);
     }},
    {"confirmation-box-very-long-path",
     [](LongNameStation&) {
         bool seen = false;
         const std::string text = "Cannot proceed file " + kVeryLongPath;
         vkModal::ScopedAnswer answer(checkModal("qt_msgbox_label", text, "confirmation-box-very-long-path", &seen));
         guiConfirm().confirmWarning(text, "Confirmation", IConfirm::ButtonCancel | IConfirm::ButtonRetry);
         EXPECT_TRUE(seen);
     }},
    {"confirmation-box-long-path",
     [](LongNameStation&) {
         bool seen = false;
         const std::string text = "Cannot proceed file " + kDeepPath + "\\" + kFile;
         vkModal::ScopedAnswer answer(checkModal("qt_msgbox_label", text, "confirmation-box-long-path", &seen));
         guiConfirm().confirmWarning(text, "Confirmation", IConfirm::ButtonCancel | IConfirm::ButtonRetry);
         EXPECT_TRUE(seen);
     }},
    {"purge-long-directory", [](LongNameStation&) { purgeOrSalvage<frmPurge>("purge-long-directory"); }},
    {"salvage-long-directory", [](LongNameStation&) { purgeOrSalvage<frmSalvage>("salvage-long-directory"); }},
    {"purge-progress-long-path",
     [](LongNameStation&) {
         krnPurgeSalvageEngine engine;
         krnPurgeSalvageThread thread(&engine);
         frmPurgeFileImpl progress(&thread, nullptr);
         progress.setProgressText("Purging " + kDeepPath + "\\" + kFile);
         progress.show();
         checkWindow(progress, "textLabel_purgefile", kFile, "purge-progress-long-path");
     }},
    {"salvage-rename-long-name",
     [](LongNameStation&) {
         frmNewFileNameImpl rename(nullptr);
         rename.setFileName(kFile);
         rename.show();
         checkWindow(rename, "textLabel_Explain", kFile, "salvage-rename-long-name");
     }},
    {"effective-rights-long-names",
     [](LongNameStation&) {
         absTrusteeEntry entry;
         entry.setUserName(kUser);
         entry.setVolumePath(kDeepPath);
         entry.setRightsMask(absRights::Read | absRights::FileScan);
         frmEffectiveRightsImpl rights(nullptr);
         rights.setTrusteeEntry(entry);
         rights.show();
         checkWindow(rights, "textLabel_TrusteeName", kUser, "effective-rights-long-names");
         checkWindow(rights, "textLabel_PathName", kDeepPath, "effective-rights-long-path");
     }},
    {"properties-placeholder-long-name",
     [](LongNameStation&) {
         frmPropertiesEmptyImpl placeholder;
         placeholder.setEntryMode(kPath);
         placeholder.show();
         checkWindow(placeholder, "TextLabel_InfoValue", kPath, "properties-placeholder-long-name");
     }},
    {"send-to-users-long-names",
     [](LongNameStation& station) {
         guiMessangerEngine engine;
         engine.ShowSendToUserForm(station.connection(), std::string(), -1);
         checkWindow(*engine.getfrmMsgSendImpl(), "TextLabel_Connection", kServer, "send-to-users-long-names");
         checkList(*engine.getfrmMsgSendImpl(), "ListView_Recipients", kUser, "send-to-users-long-user", 1);
         engine.getfrmMsgSendImpl()->hide();
     }},
    {"send-to-console-long-names",
     [](LongNameStation& station) {
         guiMessangerEngine engine;
         engine.ShowSendToConsoleForm(station.connection());
         checkWindow(*engine.getfrmMsgSysConSendImpl(), "TextLabel_Connection", kServer, "send-to-console-long-names");
         engine.getfrmMsgSysConSendImpl()->hide();
     }},
    {"change-password-long-user",
     [](LongNameStation&) {
         guiLoginEngine engine;
         frmChangePassImpl* form = engine.getfrmChangePassImpl();
         form->setTree(krnConnectionEngine().getConnectedTrees().front());
         engine.showChangePassForm();
         checkWindow(*form, "TextLabel_UserValue", kUser, "change-password-long-user");
         form->hide();
     }},
    {"login-long-history",
     [](LongNameStation&) {
         {
             krnHistoryEngine history;
             history.addLoginHistoryEntry(absLoginHistoryEntry(kUser, kTree, kContext, kServer, 100));
         }
         krnOptionsEngine options;
         options.addLoginScriptToHistory("/home/shared/" + kFolder + "/" + kFile);
         options.addProfileScriptToHistory("/home/shared/" + kFolder + "/profile_" + kFile);
         guiLoginEngine engine;
         engine.setkrnOptionsEngine(&options);
         frmLoginImpl* dialog = engine.getfrmLoginImpl();
         dialog->show();
         checkCombos(*dialog, {{"LineEdit_UserName", kUser}}, "login-long-history");
         // The advanced form, each page of its options with a box on it.
         dialog->setAdvanced(true);
         auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("TabWidget_Options"));
         ASSERT_NE(tabs, nullptr);
         const auto page = [&](const char* boxName) {
             const auto* box = dialog->findChild<QWidget*>(QString::fromLatin1(boxName));
             for (int index = 0; index < tabs->count(); ++index)
                 if (tabs->widget(index)->isAncestorOf(box))
                     tabs->setCurrentIndex(index);
         };
         page("ComboBox_Context");
         checkCombos(*dialog,
                     {{"LineEdit_UserName", kUser},
                      {"ComboBox_Tree", kTree},
                      {"ComboBox_Context", kContext},
                      {"ComboBox_Server", kServer}},
                     "login-long-history-advanced");
         page("ComboBox_LoginScript");
         checkCombos(*dialog,
                     {{"ComboBox_LoginScript", kFolder + "/" + kFile}, {"ComboBox_ProfileScript", "profile_" + kFile}},
                     "login-long-history-scripts");
         dialog->hide();
     }},
    {"disconnect-long-mapping",
     [](LongNameStation& station) {
         BCP::bcpConnection2 connection(0, 0);
         connection.OpenConnByName(kServer.c_str(), 0x8000, 8, 0x8000);
         connection.LoginToFileServer((kUser + ".Acme").c_str(), "long-pw");
         ASSERT_EQ(BRSetDriveBase2((station.home() + "/D").c_str(), connection.getConnHandle(), 0, kPath.c_str(), 0),
                   0);
         guiMountEngine engine;
         engine.ShowUnmountForm();
         checkList(*engine.getUnmountForm(), "ListView_Mounts", kFolder, "disconnect-long-mapping");
         engine.getUnmountForm()->hide();
         BRDeleteDriveBase2((station.home() + "/D").c_str());
     }},
    {"inherited-rights-long-path",
     [](LongNameStation&) {
         guiTEPropertyEngine engine;
         engine.getkrnTEPropertyEngine()->setServerName(kServer);
         engine.getkrnTEPropertyEngine()->setEntryPath(kPath);
         engine.showRightsFiltersForm();
         checkList(*engine.getRightsFiltersForm(), "vkTrusteeListView_Trustees", kFolder, "inherited-rights-long-path");
         engine.getRightsFiltersForm()->hide();
     }},
    // A mapping whose path is longer than any window: the question whether to replace it
    // names the path whole and still keeps its buttons on the screen.
    {"map-replace-very-long-mapping",
     [](LongNameStation& station) {
         BCP::bcpConnection2 connection(0, 0);
         connection.OpenConnByName(kServer.c_str(), 0x8000, 8, 0x8000);
         connection.LoginToFileServer((kUser + ".Acme").c_str(), "long-pw");
         const std::string link = station.home() + "/R";
         ASSERT_EQ(BRSetDriveBase2(link.c_str(), connection.getConnHandle(), 0, kPath.c_str(), 0), 0);
         // Recorded by another program of the workstation under a path no folder here can have.
         const std::string recorded = kVeryLongPath.substr(kVeryLongPath.find(':') + 1);
         station.net().store().exec("UPDATE mappings SET remote_path = ?1 WHERE local_path = ?2", {recorded, link});
         guiMountEngine engine;
         engine.ShowMountForm();
         frmMountImpl& dialog = *engine.getMountForm();
         dialog.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
         const auto type = [&dialog](const char* name, const std::string& text) {
             auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
             ASSERT_NE(edit, nullptr) << name;
             QTest::mouseClick(edit, Qt::LeftButton);
             edit->selectAll();
             QTest::keyClicks(edit, QString::fromStdString(text));
         };
         type("LineEdit_Local", station.home());
         type("LineEdit_Remote", "\\\\" + kServer + "\\" + kPath);
         auto* name = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox_MapName"));
         QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
         QTest::keyClicks(name->lineEdit(), QStringLiteral("R"));
         bool seen = false;
         {
             vkModal::ScopedAnswer answer(checkModal("qt_msgbox_label",
                                                     kVeryLongPath.substr(kVeryLongPath.size() - 2000),
                                                     "map-replace-very-long-mapping", &seen));
             QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("PushButton_Mount")), Qt::LeftButton);
             EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }));
         }
         dialog.hide();
         BRDeleteDriveBase2(link.c_str());
     }},
    {"map-long-mapping",
     [](LongNameStation& station) {
         BCP::bcpConnection2 connection(0, 0);
         connection.OpenConnByName(kServer.c_str(), 0x8000, 8, 0x8000);
         connection.LoginToFileServer((kUser + ".Acme").c_str(), "long-pw");
         ASSERT_EQ(BRSetDriveBase2((station.home() + "/G").c_str(), connection.getConnHandle(), 0, kPath.c_str(), 0),
                   0);
         guiMountEngine engine;
         engine.ShowMountForm();
         frmMountImpl& dialog = *engine.getMountForm();
         dialog.getMapComboBox()->fillMapNames();
         checkCombos(dialog, {{"ComboBox_MapName", kFolder}}, "map-long-mapping");
         dialog.hide();
     }},
};

} // namespace

TEST(LongNames, everyWindowStaysOnTheScreenAndShowsTheWholeName) {
    LongNameStation station;
    // A failure on the way shows an error dialog: close it, so the place reports what it shows.
    vkModal::ScopedAnswer unexpected([](QDialog& dialog) {
        ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
        dialog.reject();
    });
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.shot);
        place.open(station);
    }
}
