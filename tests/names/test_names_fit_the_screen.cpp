// Names from the network and the disk may be as long as the file system allows:
// every dialog and box that shows one stays on the screen with all its buttons,
// shortens a name in a value label with the whole name in its tool tip, and
// wraps a message even inside a path that has no space. Pictures of each are left
// in <build>/screenshots/names to be looked at.
#include "IConfirm.h"
#include "absLoginObject.h"
#include "absTrusteeEntry.h"
#include "bcpException.h"
#include "frmBREPropertyImpl.h"
#include "frmChangePassImpl.h"
#include "frmEffectiveRightsImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmNewFileNameImpl.h"
#include "frmPropertiesEmptyImpl.h"
#include "frmPurge.h"
#include "frmPurgeFileImpl.h"
#include "frmSalvage.h"
#include "guiConfirm.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngine.h"
#include "guiMessangerEngine.h"
#include "guiTEPropertyEngine.h"
#include "krnConnectionEngine.h"
#include "krnLoginEngine.h"
#include "krnPurgeSalvageEngine.h"
#include "krnPurgeSalvageThread.h"
#include "krnTEPropertyEngine.h"
#include "simnetFixture.h"
#include "tvcScreenshot.h"
#include "vkModal.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

std::string networkDescription() {
    return R"JSON({
  "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": ")JSON" +
           kUser + R"JSON(.Acme", "class": "User", "password": "long-pw" } ] } ],
  "servers": [ { "name": ")JSON" +
           kServer + R"JSON(", "tree": "ACME", "context": "Acme", "volumes": [
      { "name": "SYS", "number": 0 },
      { "name": "DATA", "number": 1,
        "files": [ { "path": ")JSON" +
           kFolder + R"JSON(", "directory": true, "owner": ")JSON" + kUser + R"JSON(.Acme" },
                   { "path": ")JSON" +
           kFolder + "/" + kFile + R"JSON(", "content": "x" } ],
        "deleted": [ { "path": ")JSON" +
           kFolder + "/" + kFile + R"JSON(", "content": "x",
                       "deleted_by": ")JSON" +
           kUser + R"JSON(.Acme" } ],
        "trustees": [ { "path": "", "object": ")JSON" +
           kUser + R"JSON(.Acme", "rights": "S" } ] } ] } ]
})JSON";
}

// The user of the long name logged in to the tree and the server, as the login dialog does it.
class LongNameStation {
public:
    LongNameStation() : m_net(networkDescription()), m_homeEnv("HOME", m_home.path().c_str()) {
        for (const std::string& through : {std::string(), kServer}) {
            absLoginObject object;
            object.setUserName(kUser);
            object.setContext("Acme");
            object.setPassword("long-pw");
            object.setTree("ACME");
            object.setServer(through);
            krnLoginEngine().doLoginOperation(&object);
        }
    }

    absConnection connection() {
        for (const absConnection& connection : krnConnectionEngine().getConnectionList())
            if (connection.getServer() == kServer)
                return connection;
        ADD_FAILURE() << "no connection to the server";
        return absConnection();
    }

private:
    tvctest::SimNet m_net;
    tvctest::TempDir m_home;
    tvctest::ScopedEnv m_homeEnv;
};

// The plain text a tool tip shows, its line breaks left out.
QString toolTipText() {
    QString text = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
    text.remove(QLatin1Char('\n'));
    text.remove(QChar::LineSeparator);
    return text;
}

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
    EXPECT_TRUE(screen.contains(QRect(label->mapToGlobal(QPoint(0, 0)), label->size())));
    if (label->wordWrap()) {
        // The message is broken into lines as wide as the label, and every line is in its height.
        EXPECT_LE(label->minimumSizeHint().width(), label->width()) << "a word is cut off";
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        return;
    }
    // A name too long for its label is shortened there and whole in the tool tip.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
    // From outside the label, so the pointer moves onto it.
    QTest::mouseMove(&window, QPoint(1, 1));
    QTest::mouseMove(label, label->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000)) << "no tool tip";
    EXPECT_EQ(toolTipText().toStdString(), text.toStdString());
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
}

// The path of a walk forty levels down, as an error names it.
const std::string kDeepPath = [] {
    std::string path = kPath;
    for (int level = 0; level < 3; ++level)
        path += "\\" + kFolder;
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
    {"error-dialog-long-path",
     [](LongNameStation&) {
         bool seen = false;
         const std::string text = "The path [" + kDeepPath + "\\] leads out of its volume";
         vkModal::ScopedAnswer answer(checkModal("textErrorLabel", text, "error-dialog-long-path", &seen));
         guiExceptionProcessor(nullptr).ProcessException(bcpException(text, 5, __FILE__, __LINE__, "test"));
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
