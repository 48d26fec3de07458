// Names of servers, folders, files and objects come from the network and reach
// labels and boxes of many dialogs: each place shows them as typed, never as markup.
#include "IConfirm.h"
#include "absLoginObject.h"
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
#include "frmRightsFiltersImpl.h"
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
#include "loggedInStation.h"
#include "simnetFixture.h"
#include "tvcScreenshot.h"
#include "vkModal.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Each of the four names carries a markup tag, and each appears verbatim in kMarkupNetwork below:
// kServer and kFolder as whole names, kFile as the tail of the deleted path, kTrustee as the start
// of "<i>eve.Acme". A place that shows the raw tag text is therefore showing the network's name
// unchanged.
const std::string kServer = "<h1>EVIL";
const std::string kFolder = "<font color=red size=7>BIG";
const std::string kFile = "<b>old.txt";
const std::string kTrustee = "<i>eve";

// One server, folder, deleted file and trustee whose names are markup.
const char* const kMarkupNetwork = R"JSON({
  "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [
      { "name": "Acme", "class": "Organization" },
      { "name": "alice.Acme", "class": "User", "password": "alice-pw" },
      { "name": "<i>eve.Acme", "class": "User", "password": "eve-pw" } ] } ],
  "servers": [ { "name": "<h1>EVIL", "tree": "ACME", "context": "Acme", "volumes": [
      { "name": "SYS", "number": 0 },
      { "name": "DATA", "number": 1,
        "files": [ { "path": "<font color=red size=7>BIG", "directory": true, "owner": "<i>eve.Acme" } ],
        "deleted": [ { "path": "<font color=red size=7>BIG/<b>old.txt", "content": "x",
                       "deleted_by": "alice.Acme", "owner": "<i>eve.Acme" } ],
        "trustees": [ { "path": "<font color=red size=7>BIG", "object": "<i>eve.Acme", "rights": "RF" },
                      { "path": "", "object": "<i>eve.Acme", "rights": "S" } ] } ] } ]
})JSON";

// Eve logged in to the tree and the server, as the login dialog does it.
class MarkupStation : public tvctest::LoggedInStation {
public:
    // The station logs in with the trustee's short name, the password given for that user in
    // kMarkupNetwork, and the server name. Every place receives this one station, and only the
    // messaging places read its connection.
    MarkupStation() : LoggedInStation(kMarkupNetwork, kTrustee, "eve-pw", kServer) {}
};

// What a place showed: its text and whether it painted that text as typed.
struct Seen {
    QString text;
    // asTyped starts false, so a Seen that a modal handler never filled counts as a failure. It
    // then shows empty text instead of passing silently.
    bool asTyped = false;
};

// A missing label yields placeholder text and false. The test then reports which place lacked it,
// instead of dereferencing null.
Seen look(const QLabel* label) {
    if (label == nullptr)
        return {QStringLiteral("(no label)"), false};
    return {label->text(), tvctest::paintsAsPlainText(label)};
}

// The template keyword is needed because findChild is a member template of a dependent type. The
// lookup is by object name, and a null result becomes "(no label)" in look().
template <class W> const QLabel* label(const W& window, const char* name) {
    return window.template findChild<QLabel*>(QString::fromLatin1(name));
}

// The purge or salvage dialog on the folder, as the tray shows it after its chooser.
template <class Dialog> Seen directoryOf() {
    // The engine gets the volume-qualified folder, "DATA:" followed by kFolder, and the server
    // before the thread and dialog are built on it.
    krnPurgeSalvageEngine engine;
    engine.setPath("DATA:" + kFolder);
    engine.setServerName(kServer);
    krnPurgeSalvageThread thread(&engine);
    Dialog dialog(&thread);
    dialog.show();
    return look(label(dialog, "TextLabel_Directory"));
}

// The effective rights of the folder's trustee, asked from the rights dialog's list menu.
Seen effectiveRights(const char* labelName) {
    guiTEPropertyEngine engine;
    engine.getkrnTEPropertyEngine()->setServerName(kServer);
    engine.getkrnTEPropertyEngine()->setEntryPath("DATA:" + kFolder);
    engine.showRightsFiltersForm();
    auto* list = engine.getRightsFiltersForm()->findChild<QTreeWidget*>("vkTrusteeListView_Trustees");
    QTreeWidgetItem* row = nullptr;
    // Scans the top-level rows for one whose first column starts with the trustee's short name, so
    // "<i>eve.Acme" matches "<i>eve". When several rows match, the last one wins.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).startsWith(QString::fromStdString(kTrustee)))
            row = list->topLevelItem(i);
    if (row == nullptr)
        return {QStringLiteral("(no trustee row)"), false};
    // The point lies 20 pixels in, at the row's vertical centre. The click selects that row, and
    // the context-menu event is then sent to the same spot, so the menu concerns the selected
    // trustee.
    const QPoint at(20, list->visualItemRect(row).center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    // The menu that the context event opened is found as the active popup. Null means no menu
    // appeared, which becomes a readable failure.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr)
        return {QStringLiteral("(no menu)"), false};
    Seen seen{QStringLiteral("(no effective rights)"), false};
    // The handler is armed before the menu is activated, so it catches the dialog the chosen
    // action brings up. Rejecting that dialog returns control so the key clicks below can finish.
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        seen = look(label(dialog, labelName));
        dialog.reject();
    });
    // Down moves onto a menu entry and Return triggers it. By the time these calls return, the
    // handler above has already filled seen.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    return seen;
}

// The property dialog on an entry, as the tray's object-properties tool opens it.
Seen propertiesOf(const std::string& entry, const char* labelName) {
    guiTEPropertyEngine engine;
    frmBREPropertyImpl* dialog = engine.getPropertyForm();
    // Server and entry path are set on the kernel engine before resetTreeView and
    // refreshPropertyForm, so the form is filled after the entry is known.
    engine.getkrnTEPropertyEngine()->setServerName(kServer);
    engine.getkrnTEPropertyEngine()->setEntryPath(entry);
    dialog->resetTreeView();
    dialog->refreshPropertyForm();
    dialog->show();
    return look(label(*dialog, labelName));
}

// shown must appear as a substring of the label text, and name labels the failure through
// SCOPED_TRACE.
struct Place {
    const char* name;
    std::string shown; // the name from the network the place must show
    std::function<Seen(MarkupStation&)> open;
};

// Most places build their own engines and widgets on the stack, so each starts fresh and is
// destroyed when its lambda returns.
const Place kPlaces[] = {
    {"purge dialog, directory", kFolder, [](MarkupStation&) { return directoryOf<frmPurge>(); }},
    {"salvage dialog, directory", kFolder, [](MarkupStation&) { return directoryOf<frmSalvage>(); }},
    {"purge progress", kFile,
     [](MarkupStation&) {
         krnPurgeSalvageEngine engine;
         krnPurgeSalvageThread thread(&engine);
         frmPurgeFileImpl progress(&thread, nullptr);
         // The text nests the file inside the folder path, giving "Purging DATA:<font color=red
         // size=7>BIG\<b>old.txt". The check needs only kFile to be contained in it.
         progress.setProgressText("Purging DATA:" + kFolder + "\\" + kFile);
         progress.show();
         return look(label(progress, "textLabel_purgefile"));
     }},
    {"salvage rename question", kFile,
     [](MarkupStation&) {
         frmNewFileNameImpl rename(nullptr);
         rename.setFileName(kFile);
         rename.show();
         return look(label(rename, "textLabel_Explain"));
     }},
    {"confirmation box", kFile,
     [](MarkupStation&) {
         Seen seen;
         // The handler must be armed before confirmWarning runs, since the box is answered while
         // that call is still running.
         vkModal::ScopedAnswer answer([&](QDialog& box) {
             seen = look(label(box, "qt_msgbox_label"));
             box.reject();
         });
         guiConfirm().confirmWarning("Cannot proceed file DATA:" + kFolder + "\\" + kFile, "Confirmation",
                                     IConfirm::ButtonCancel | IConfirm::ButtonRetry);
         return seen;
     }},
    {"send to users, connection", kServer,
     [](MarkupStation& station) {
         guiMessangerEngine engine;
         engine.ShowSendToUserForm(station.connection(), std::string(), -1);
         return look(label(*engine.getfrmMsgSendImpl(), "TextLabel_Connection"));
     }},
    {"send to the console, connection", kServer,
     [](MarkupStation& station) {
         guiMessangerEngine engine;
         engine.ShowSendToConsoleForm(station.connection());
         return look(label(*engine.getfrmMsgSysConSendImpl(), "TextLabel_Connection"));
     }},
    {"effective rights, trustee", kTrustee, [](MarkupStation&) { return effectiveRights("textLabel_TrusteeName"); }},
    {"effective rights, path", kFolder, [](MarkupStation&) { return effectiveRights("textLabel_PathName"); }},
    {"properties, folder name", kFolder,
     [](MarkupStation&) { return propertiesOf("DATA:" + kFolder, "TextLabel_SelectedDirectory_Value"); }},
    {"properties, folder owner", kTrustee,
     [](MarkupStation&) { return propertiesOf("DATA:" + kFolder, "TextLabel_OwnerValue_Folder"); }},
    {"properties placeholder, entry name", kFolder,
     [](MarkupStation&) {
         frmPropertiesEmptyImpl placeholder;
         placeholder.setEntryMode("DATA:" + kFolder);
         placeholder.show();
         return look(label(placeholder, "TextLabel_InfoValue"));
     }},
    {"change password, user", kTrustee,
     [](MarkupStation&) {
         guiLoginEngine engine;
         frmChangePassImpl* form = engine.getfrmChangePassImpl();
         // front() relies on the station's login having connected at least one tree.
         form->setTree(krnConnectionEngine().getConnectedTrees().front());
         engine.showChangePassForm();
         // The label is read while the form is still shown, then the form is hidden so it does not
         // outlive this place on screen.
         const Seen seen = look(label(*form, "TextLabel_UserValue"));
         form->hide();
         return seen;
     }},
    {"error dialog", kFolder,
     [](MarkupStation&) {
         Seen seen;
         vkModal::ScopedAnswer answer([&](QDialog& dialog) {
             seen = look(label(dialog, "textErrorLabel"));
             dialog.reject();
         });
         // The exception message embeds the folder path, and the handler reads the error dialog's
         // label while ProcessException shows it.
         guiExceptionProcessor(nullptr).ProcessException(
             bcpException("Cannot open DATA:" + kFolder, 5, __FILE__, __LINE__, "test"));
         return seen;
     }},
};

} // namespace

TEST(NamesFromTheNetwork, everyPlaceShowsThemAsTyped) {
    // One login serves every place, which run in the order of kPlaces.
    MarkupStation station;
    // A failure on the way shows an error dialog: close it, so the place reports what it shows.
    vkModal::ScopedAnswer unexpected([](QDialog& dialog) {
        ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
        dialog.reject();
    });
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        const Seen seen = place.open(station);
        // Both checks are needed because a rich-text label can hold the exact name yet paint its
        // tags as formatting. contains() proves the text is unchanged, and asTyped proves it is
        // painted literally.
        EXPECT_TRUE(seen.text.contains(QString::fromStdString(place.shown))) << seen.text.toStdString();
        EXPECT_TRUE(seen.asTyped) << "painted as markup: " << seen.text.toStdString();
    }
}
