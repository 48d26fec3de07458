/*
 * Drives three settings dialogs (the client configuration, a server's properties and a tree's
 * properties) through real mouse and key events under GoogleTest. In each test, a
 * SettingsWorkstation's writeUser, userSection, userText and userFile calls seed and inspect the
 * user's ini files, which the dialogs read when shown and rewrite on OK. Wrapper classes look up
 * each dialog's widgets once by object name and render their states as compact strings, so
 * table-driven cases can compare a whole state in one expectation. vkModal::ScopedAnswer callbacks
 * answer modal boxes raised during a test by rejecting them, recording their text where needed. A
 * final test installs a marking translator to show that form texts are looked up through
 * translators and follow a language change.
 */
#include "frmConfigurationImpl.h"
#include "frmExceptionImpl.h"
#include "frmServerPropertiesImpl.h"
#include "frmTreePropertiesImpl.h"
#include "qStringPrinter.h"
#include "returnKey.h"
#include "settingsWorkstation.h"
#include "tvcToolTip.h"
#include "vkModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Entries = SettingsWorkstation::Entries;
using tvctest::readFile;

// Finds a descendant of type W by object name. On a miss, ADD_FAILURE records a non-fatal failure
// naming the widget and the test keeps running, so a renamed form widget is reported by name
// rather than only as a later null use.
template <class W> W* child(QWidget& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(name);
    if (!widget)
        ADD_FAILURE() << "no widget " << name;
    return widget;
}

// Where a user would click: check boxes and radio buttons react on their indicator and label only.
void click(QAbstractButton* button) {
    // The default QPoint() would click the widget's centre, which for a wide check box can lie
    // past its label. For example, a 200 by 20 box is clicked at (6,10) instead of (100,10).
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(6, button->height() / 2) : QPoint());
}

// Item views take mouse input on their viewport, so the click goes there, at the centre of the
// row's rectangle. Selection, current row and the dialog's slots then change exactly as for a
// user's click.
void clickRow(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Focuses the edit as a user would before typing. The key clicks insert at the cursor, so any text
// already there stays and the new text joins it.
void type(QLineEdit* edit, const char* text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// Item texts from top to bottom; an empty list gives an empty vector, which is what the tables' {}
// rows compare against.
std::vector<std::string> entries(QListWidget* list) {
    std::vector<std::string> result;
    for (int row = 0; row < list->count(); ++row)
        result.push_back(list->item(row)->text().toStdString());
    return result;
}

// ASSERT_TRUE inside a void helper returns only from the helper: a window that is never exposed
// records a fatal failure, but the calling test carries on.
void showAndWait(QWidget& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

// --- client configuration --------------------------------------------------------------------------------------------

class ConfigurationDialog {
public:
    // The wrapper neither owns nor copies the dialog and must not outlive it. Any widget whose
    // name is missing is left null after child() has reported it.
    explicit ConfigurationDialog(frmConfigurationImpl& d)
        : dialog(d), treeless(child<QCheckBox>(d, "checkBox_EnableLDAPTreelessLogin")),
          contextless(child<QCheckBox>(d, "checkBox_EnableLDAPContextlessLogin")),
          scope(child<QCheckBox>(d, "checkBox_EnableLDAPContextSearchScope")),
          treeEdit(child<QLineEdit>(d, "lineEdit_Tree")), trees(child<QListWidget>(d, "listBox_Trees")),
          serverEdit(child<QLineEdit>(d, "lineEdit_Server")), servers(child<QListWidget>(d, "listBox_Servers")),
          addTree(child<QPushButton>(d, "pushButton_AddTree")),
          deleteTree(child<QPushButton>(d, "pushButton_DeleteTree")),
          treeProperties(child<QPushButton>(d, "pushButton_TreeProperties")),
          addServer(child<QPushButton>(d, "pushButton_AddServer")),
          deleteServer(child<QPushButton>(d, "pushButton_DeleteServer")),
          serverProperties(child<QPushButton>(d, "pushButton_ServerProperties")),
          up(child<QPushButton>(d, "pushButton_UpServer")), down(child<QPushButton>(d, "pushButton_DownServer")),
          ok(child<QPushButton>(d, "pushButton_OK")), cancel(child<QPushButton>(d, "pushButton_Cancel")) {}

    // checked/enabled of the three boxes, then whether trees and servers can be edited.
    std::string states() const {
        // Checked state, then "(disabled)" when greyed; a checked but disabled box renders as
        // "on(disabled)".
        auto box = [](QCheckBox* b) {
            return std::string(b->isChecked() ? "on" : "off") + (b->isEnabled() ? "" : "(disabled)");
        };
        // "edit" when both the edit line and its list are enabled, "-" when neither is, and
        // "mixed" when only one is, so a pair that falls out of step shows up distinctly.
        auto editable = [](QLineEdit* e, QListWidget* l) {
            return std::string(e->isEnabled() && l->isEnabled() ? "edit"
                                                                : (e->isEnabled() || l->isEnabled() ? "mixed" : "-"));
        };
        // For example, with only contextless checked this gives "off on off trees:edit
        // servers:edit".
        return box(treeless) + " " + box(contextless) + " " + box(scope) + " trees:" + editable(treeEdit, trees) +
               " servers:" + editable(serverEdit, servers);
    }

    // The pointer members below are the form's widgets, found by name in the constructor.
    frmConfigurationImpl& dialog;
    QCheckBox *treeless, *contextless, *scope;
    QLineEdit* treeEdit;
    QListWidget* trees;
    QLineEdit* serverEdit;
    QListWidget* servers;
    QPushButton *addTree, *deleteTree, *treeProperties, *addServer, *deleteServer, *serverProperties, *up, *down, *ok,
        *cancel;
};

// The dialog is never shown here, so no file is read: every switch is off, the scope box and both
// lists are locked, and every list button is disabled.
TEST(ConfigurationDialog, formTextsAndInitialStates) {
    SettingsWorkstation ws;
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Tarvex Client Configuration");
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    auto* tabs = child<QTabWidget>(dialog, "tabWidget11");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "LDAP Contexless Login");
    EXPECT_EQ(d.treeless->text(), "Enable LDAP Treeless L&ogin");
    EXPECT_EQ(d.contextless->text(), "Enable LDAP &Contextless Login");
    EXPECT_EQ(d.scope->text(), "Enable LDAP Conte&xt Search Scope");
    EXPECT_EQ(d.deleteServer->text(), "De&lete");
    EXPECT_EQ(d.serverProperties->text(), "Propert&ies...");
    EXPECT_TRUE(d.ok->isDefault());
    EXPECT_EQ(d.states(), "off off off(disabled) trees:- servers:-");
    for (QPushButton* b :
         {d.addTree, d.deleteTree, d.treeProperties, d.addServer, d.deleteServer, d.serverProperties, d.up, d.down})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// The rows pin the reading rules. Any value counts as on, even "0"; names are upper-cased; empty
// entries between ';' are dropped. Treeless checks and locks contextless and locks the trees, the
// search scope opens the trees again, and only the [Main] section is read.
TEST(ConfigurationDialog, showReadsSwitchesAndListsFromTheFile) {
    const struct {
        const char* name;
        const char* file; // nullptr: no file
        const char* states;
        std::vector<std::string> trees, servers;
    } rows[] = {
        {"no file", nullptr, "off off off(disabled) trees:- servers:-", {}, {}},
        {"any text is on", "[Main]\nEnableLDAPContextlessLogin=0\n", "off on off trees:edit servers:edit", {}, {}},
        {"treeless forces contextless",
         "[Main]\nEnableLDAPTreelessLogin=1\nEnableLDAPContextlessLogin=1\nTrees=acme;Beta;\nServers=s1;S2\n",
         "on on(disabled) off trees:- servers:edit",
         {"ACME", "BETA"},
         {"S1", "S2"}},
        {"scope opens the trees again",
         "[Main]\nEnableLDAPTreelessLogin=1\nEnableLDAPContextlessLogin=1\nEnableLDAPContextSearchScope=1\n"
         "Trees=a;;b\n",
         "on on(disabled) on trees:edit servers:edit",
         {"A", "B"},
         {}},
        {"other sections do not count",
         "[Other]\nEnableLDAPContextlessLogin=1\nTrees=x;\n",
         "off off off(disabled) trees:- servers:-",
         {},
         {}},
    };
    // SCOPED_TRACE tags every failure with the row's name. Each row gets its own
    // SettingsWorkstation and dialog, so no file or widget state carries over between rows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsWorkstation ws;
        if (row.file)
            ws.writeUser("LdapConf.ini", row.file);
        frmConfigurationImpl dialog;
        ConfigurationDialog d(dialog);
        // Reading happens on show, so the states are checked only after the window is exposed.
        showAndWait(dialog);
        EXPECT_EQ(d.states(), row.states);
        EXPECT_EQ(entries(d.trees), row.trees);
        EXPECT_EQ(entries(d.servers), row.servers);
    }
}

// Starting from no file, each step clicks one box with a real mouse click and checks all three
// boxes and both pairs afterwards. A click on a disabled box therefore changes nothing, as the
// third step shows.
TEST(ConfigurationDialog, togglesKeepTheEditingStatesInStep) {
    SettingsWorkstation ws;
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    const struct {
        QCheckBox* box;
        const char* after;
    } steps[] = {
        {d.contextless, "off on off trees:edit servers:edit"},
        {d.treeless, "on on(disabled) off trees:- servers:edit"},
        {d.contextless, "on on(disabled) off trees:- servers:edit"}, // disabled: the click does nothing
        {d.scope, "on on(disabled) on trees:edit servers:edit"},
        {d.scope, "on on(disabled) off trees:- servers:edit"},
        {d.treeless, "off on off trees:edit servers:edit"},
        {d.scope, "off on on trees:edit servers:edit"},
        {d.contextless, "off off off(disabled) trees:- servers:-"},
    };
    // Steps run in table order; each expected state depends on every click before it.
    for (const auto& step : steps) {
        click(step.box);
        EXPECT_EQ(d.states(), step.after) << "after clicking " << step.box->objectName().toStdString();
    }
}

// The [Main] section is written afresh from the dialog alone. The unknown key is dropped, the
// empty-valued treeless switch reads as off and is not written, "0" comes back as "1", "t1"
// becomes "T1;", and Servers is written though absent. [Other] is kept as it was.
TEST(ConfigurationDialog, okRewritesTheWholeMainSection) {
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", "[Other]\nkeep=me\n[Main]\nUnknownKey=x\nEnableLDAPContextlessLogin=0\n"
                                 "EnableLDAPTreelessLogin=\nTrees=t1;\n");
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    click(d.ok);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ws.userSection("LdapConf.ini", "Main"),
              (Entries{{"EnableLDAPContextlessLogin", "1"}, {"Trees", "T1;"}, {"Servers", ""}}));
    EXPECT_EQ(ws.userSection("LdapConf.ini", "Other"), (Entries{{"keep", "me"}}));

    // Everything off and both lists empty still writes both lists.
    showAndWait(dialog);
    // Turning contextless off also locks the lists, which is why the trees are emptied directly
    // below rather than by clicks.
    click(d.contextless);
    ASSERT_EQ(d.states(), "off off off(disabled) trees:- servers:-");
    // The tree list is disabled at this point, so clicks could not delete its entry; clearing it
    // directly is the only way to reach an all-empty state.
    d.trees->clear();
    click(d.ok);
    EXPECT_EQ(ws.userSection("LdapConf.ini", "Main"), (Entries{{"Trees", ""}, {"Servers", ""}}));
}

// Contextless must be on before the scope box is enabled, hence this click order. The keys come
// out as treeless, contextless, scope, Trees, Servers whatever order the boxes were clicked in.
TEST(ConfigurationDialog, everySwitchIsStoredAsOne) {
    SettingsWorkstation ws;
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    click(d.contextless);
    click(d.scope);
    click(d.treeless);
    click(d.ok);
    EXPECT_EQ(ws.userSection("LdapConf.ini", "Main"), (Entries{{"EnableLDAPTreelessLogin", "1"},
                                                               {"EnableLDAPContextlessLogin", "1"},
                                                               {"EnableLDAPContextSearchScope", "1"},
                                                               {"Trees", ""},
                                                               {"Servers", ""}}));
}

// Add is enabled only while the edit holds text. Each add clears the edit, so the button is off
// again at the start of each pass. The same name added twice is kept twice and stored as
// "ACME;ACME;", each entry ending in ';'.
TEST(ConfigurationDialog, namesAreAddedUpperCasedAndMayRepeat) {
    SettingsWorkstation ws;
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    click(d.contextless);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(d.addTree->isEnabled());
        type(d.treeEdit, "acme");
        EXPECT_TRUE(d.addTree->isEnabled());
        click(d.addTree);
        EXPECT_EQ(d.treeEdit->text(), "");
    }
    type(d.serverEdit, "fs1");
    click(d.addServer);
    EXPECT_EQ(entries(d.trees), (std::vector<std::string>{"ACME", "ACME"}));
    click(d.ok);
    EXPECT_EQ(ws.userSection("LdapConf.ini", "Main"),
              (Entries{{"EnableLDAPContextlessLogin", "1"}, {"Trees", "ACME;ACME;"}, {"Servers", "FS1;"}}));
}

// Selecting the first server enables Delete and Properties. Each step then checks the order, the
// current row, that it stays selected, and whether Up and Down are enabled.
TEST(ConfigurationDialog, upAndDownReorderTheServersThatOkWrites) {
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", "[Main]\nEnableLDAPContextlessLogin=1\nServers=S1;S2;S3;\n");
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    clickRow(d.servers, 0);
    EXPECT_TRUE(d.deleteServer->isEnabled());
    EXPECT_TRUE(d.serverProperties->isEnabled());
    const struct {
        QPushButton* button;
        std::vector<std::string> order;
        int current;
        bool upEnabled, downEnabled;
    } steps[] = {
        {d.down, {"S2", "S1", "S3"}, 1, true, true},  {d.down, {"S2", "S3", "S1"}, 2, true, false},
        {d.down, {"S2", "S3", "S1"}, 2, true, false}, // disabled at the end
        {d.up, {"S2", "S1", "S3"}, 1, true, true},    {d.up, {"S1", "S2", "S3"}, 0, false, true},
        {d.down, {"S2", "S1", "S3"}, 1, true, true},
    };
    // The third step clicks a disabled Down at the last row: the order and the row stay as they
    // were.
    for (const auto& step : steps) {
        click(step.button);
        EXPECT_EQ(entries(d.servers), step.order);
        EXPECT_EQ(d.servers->currentRow(), step.current);
        EXPECT_TRUE(d.servers->currentItem()->isSelected());
        EXPECT_EQ(d.up->isEnabled(), step.upEnabled);
        EXPECT_EQ(d.down->isEnabled(), step.downEnabled);
    }
    click(d.ok);
    // Servers is the last key written in [Main], so back() is the reordered list, "S2;S1;S3;".
    EXPECT_EQ(ws.userSection("LdapConf.ini", "Main")->back(),
              (std::pair<std::string, std::string>{"Servers", "S2;S1;S3;"}));
}

// Tree Properties needs the search scope on, which the file sets. Deleting leaves no row selected
// and turns that list's buttons off, and deleting down to one server also disables Up and Down.
TEST(ConfigurationDialog, deletingAnEntryDisablesItsButtons) {
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", "[Main]\nEnableLDAPContextlessLogin=1\nEnableLDAPContextSearchScope=1\n"
                                 "Trees=T1;T2;\nServers=S1;S2;\n");
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    clickRow(d.trees, 0);
    EXPECT_TRUE(d.deleteTree->isEnabled());
    EXPECT_TRUE(d.treeProperties->isEnabled()) << "the scope is on";
    click(d.deleteTree);
    EXPECT_EQ(entries(d.trees), std::vector<std::string>{"T2"});
    // A highlighted row with all its buttons off would look broken, hence the check that nothing
    // stays selected.
    EXPECT_TRUE(d.trees->selectedItems().isEmpty()) << "no entry looks selected while its buttons are off";
    EXPECT_FALSE(d.deleteTree->isEnabled());
    EXPECT_FALSE(d.treeProperties->isEnabled());

    clickRow(d.servers, 1);
    click(d.deleteServer);
    EXPECT_EQ(entries(d.servers), std::vector<std::string>{"S1"});
    for (QPushButton* b : {d.deleteServer, d.serverProperties, d.up, d.down})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // Without the search scope a tree has no properties to edit.
    click(d.scope);
    clickRow(d.trees, 0);
    EXPECT_TRUE(d.deleteTree->isEnabled());
    EXPECT_FALSE(d.treeProperties->isEnabled());
}

// After an added tree, a treeless toggle and Cancel, the file is byte-for-byte the stored text.
// Showing again rereads it, so the list and switches return to the file's values.
TEST(ConfigurationDialog, cancelDiscardsTheEdits) {
    SettingsWorkstation ws;
    const std::string stored = "[Main]\nEnableLDAPContextlessLogin=1\nTrees=T1;\nServers=S1;\n";
    ws.writeUser("LdapConf.ini", stored);
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    type(d.treeEdit, "new");
    click(d.addTree);
    click(d.treeless);
    click(d.cancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ws.userText("LdapConf.ini"), stored);

    // Makes sure the dialog is hidden before the next show, so that show starts from the file.
    dialog.hide();
    showAndWait(dialog);
    EXPECT_EQ(entries(d.trees), std::vector<std::string>{"T1"});
    EXPECT_EQ(d.states(), "off on off trees:edit servers:edit");
}

// Each Properties button opens a dialog that the configuration dialog holds and returns from its
// getter. The tree dialog reads the [ACME] section of LdapTreeProperties.ini, where
// "Contexts=O=Acme;" lists one context, "O=Acme".
TEST(ConfigurationDialog, propertiesButtonsOpenTheDirectoryServerDialogs) {
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", "[Main]\nEnableLDAPContextlessLogin=1\nEnableLDAPContextSearchScope=1\n"
                                 "Trees=ACME;\nServers=FS1;\n");
    ws.writeUser("LdapTreeProperties.ini", "[ACME]\nSearchContextAndSubtree=1\nContexts=O=Acme;\n");
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    clickRow(d.trees, 0);
    click(d.treeProperties);
    frmTreePropertiesImpl* tree = dialog.getTreePropertiesDialog();
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(tree->isModal());
    EXPECT_EQ(tree->windowTitle(), "Tree Properties: ACME");
    EXPECT_EQ(tree->getTreeName(), "ACME");
    EXPECT_EQ(entries(child<QListWidget>(*tree, "listBox_Contexts")), std::vector<std::string>{"O=Acme"});

    clickRow(d.servers, 0);
    click(d.serverProperties);
    frmServerPropertiesImpl* server = dialog.getServerPropertiesDialog();
    EXPECT_TRUE(server->isVisible());
    EXPECT_EQ(server->windowTitle(), "Server Properties: FS1");
    EXPECT_EQ(server->getServerName(), "FS1");
    EXPECT_TRUE(dialog.isVisible()) << "the configuration dialog does not wait for them";
}

// Saving to a path that is a folder makes OK fail. The error is reported once in an error dialog,
// and the configuration stays open with its edits.
TEST(ConfigurationDialog, aFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
    SettingsWorkstation ws;
    // A folder where the file should be: no user, root included, can replace it.
    tvctest::writeFile(ws.userFile("LdapConf.ini") + "/.keep", "");
    // Holds the description of each error dialog shown while the answer below is in scope.
    std::vector<std::string> reported;
    // Called for every modal dialog shown while this object lives. Rejecting each one keeps the
    // test from waiting on a box that no one answers.
    vkModal::ScopedAnswer answer([&](QDialog& shown) {
        if (auto* error = qobject_cast<frmExceptionImpl*>(&shown))
            reported.push_back(error->getException().getDescription());
        shown.reject();
    });
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    click(d.contextless);
    type(d.treeEdit, "acme");
    click(d.addTree);
    reported.clear(); // only what OK reports counts here
    click(d.ok);
    // Exactly one error per failed OK, not one per value written.
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(entries(d.trees), std::vector<std::string>{"ACME"}) << "the edits are still there to retry";
}

// A tree or server name too long for its list is cut there; the pointer resting on it shows
// the whole name, a short one beside it none.
TEST(ConfigurationDialog, aCutNameShowsWholeWhereThePointerRests) {
    // Both names are longer than their list is wide, while T1 and S1 fit, so each list holds one
    // cut row and one whole row.
    const QString tree = QStringLiteral("NORTHERN_REGION_DIRECTORY_TREE_OF_THE_SALES_DIVISION_AND_ITS_BRANCHES");
    const QString server = QStringLiteral("LDAP-DIRECTORY-SERVER-OF-THE-NORTHERN-REGION.SALES.ACME.EXAMPLE.COM");
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", "[Main]\nEnableLDAPContextlessLogin=1\nTrees=T1;" + tree.toStdString() +
                                     ";\nServers=" + server.toStdString() + ";S1;\n");
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    dialog.show();
    // Qt shows tool tips only in an active window, so the dialog is activated here rather than
    // just exposed.
    ASSERT_TRUE(tvctest::activate(dialog));
    const struct {
        QListWidget* list;
        int row;
        QString tip;
    } cases[] = {{d.trees, 1, tree}, {d.trees, 0, QString()}, {d.servers, 0, server}, {d.servers, 1, QString()}};
    for (const auto& c : cases) {
        const QModelIndex cell = c.list->model()->index(c.row, 0);
        SCOPED_TRACE(cell.data().toString().toStdString());
        // Asserts the premise first: a row not actually cut would make the tip check meaningless.
        ASSERT_EQ(tvctest::isCut(*c.list, cell), !c.tip.isEmpty());
        EXPECT_EQ(tvctest::hoverCellToolTip(*c.list, cell, c.tip.isEmpty() ? 1000 : 3000), c.tip);
    }
}

// --- a server's directory-server properties
// ----------------------------------------------------------------------------

class ServerDialog {
public:
    // Looks up the server dialog's widgets by object name; like the other wrappers, it borrows the
    // dialog.
    explicit ServerDialog(frmServerPropertiesImpl& d)
        : dialog(d), search(child<QSpinBox>(d, "spinBox_SearchTimeout")),
          connection(child<QSpinBox>(d, "spinBox_ConnTimeOut")),
          plain(child<QRadioButton>(d, "radioButton_UnecryptedData")),
          encrypted(child<QRadioButton>(d, "radioButton_EcryptedData")),
          plainPort(child<QSpinBox>(d, "spinBox_UnecryptedPort")),
          encryptedPort(child<QSpinBox>(d, "spinBox_EcryptedPort")),
          certificate(child<QLineEdit>(d, "lineEdit_CertNameLoc")), ok(child<QPushButton>(d, "pushButton_Ok")),
          cancel(child<QPushButton>(d, "pushButton_Cancel")) {}

    // Renders "search connection mode plainPort encryptedPort [certificate]", each greyed field
    // marked "(disabled)". A server without a section shows the defaults "20 5 plain 389
    // 636(disabled) [](disabled)". Exactly one mode word is expected; both radios checked would
    // print "plainencrypted".
    std::string shown() const {
        return std::to_string(search->value()) + " " + std::to_string(connection->value()) + " " +
               (plain->isChecked() ? "plain" : "") + (encrypted->isChecked() ? "encrypted" : "") + " " +
               std::to_string(plainPort->value()) + (plainPort->isEnabled() ? "" : "(disabled)") + " " +
               std::to_string(encryptedPort->value()) + (encryptedPort->isEnabled() ? "" : "(disabled)") + " [" +
               certificate->text().toStdString() + "]" + (certificate->isEnabled() ? "" : "(disabled)");
    }

    frmServerPropertiesImpl& dialog;
    QSpinBox *search, *connection;
    QRadioButton *plain, *encrypted;
    QSpinBox *plainPort, *encryptedPort;
    QLineEdit* certificate;
    QPushButton *ok, *cancel;
};

// The section is found by the upper-cased server name: "Fs1" finds [FS1], but [fs1] is ignored for
// "fs1". A present but empty EcryptedPort means plain, and a valued one means encrypted. Text that
// is not a number reads 0, and time-outs stop at 0 and 1000. Ports go up to 65535, so 3268 is
// kept. 4294967297 is 2^32+1, which would wrap to 1 as an int, yet still shows 1000.
TEST(ServerPropertiesDialog, showReadsTheServersSection) {
    const struct {
        const char* name;
        const char* file;
        const char* server;
        const char* shown;
    } rows[] = {
        {"no section", "", "fs1", "20 5 plain 389 636(disabled) [](disabled)"},
        {"empty encrypted port is plain", "[FS1]\nEcryptedPort=\nUnecryptedPort=390\n", "fs1",
         "20 5 plain 390 636(disabled) [](disabled)"},
        {"encrypted",
         "[FS1]\nSearchTimeout=30\nConnectionTimeout=7\nEcryptedPort=700\n"
         "CertificateNameandLocation=/etc/ssl/ldap.pem\n",
         "Fs1", "30 7 encrypted 389(disabled) 700 [/etc/ssl/ldap.pem]"},
        {"not a number reads 0, big time-outs stop at 1000, any port number is kept",
         "[FS1]\nSearchTimeout=abc\nConnectionTimeout=5000\nUnecryptedPort=3268\n", "FS1",
         "0 1000 plain 3268 636(disabled) [](disabled)"},
        {"numbers beyond the int range still stop at the ends",
         "[FS1]\nSearchTimeout=4294967297\nConnectionTimeout=-4294967296\nEcryptedPort=8589934593\n", "FS1",
         "1000 0 encrypted 389(disabled) 65535 []"},
        {"another server's section", "[FS2]\nSearchTimeout=99\n[fs1]\nSearchTimeout=98\n", "fs1",
         "20 5 plain 389 636(disabled) [](disabled)"},
    };
    // Each row has its own workstation and dialog; setServerName comes before the show that reads
    // the file.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsWorkstation ws;
        ws.writeUser("LdapServerProperties.ini", row.file);
        frmServerPropertiesImpl dialog;
        ServerDialog d(dialog);
        dialog.setServerName(row.server);
        showAndWait(dialog);
        EXPECT_EQ(d.shown(), row.shown);
    }
}

// Only the chosen mode's keys are written. Plain writes UnecryptedPort; encrypted writes
// EcryptedPort and the certificate, even when empty. The stray Old key is dropped and [FS2] is
// untouched. Switching to plain greys out the certificate but keeps its text.
TEST(ServerPropertiesDialog, okWritesTheKeysOfOneModeOnly) {
    SettingsWorkstation ws;
    ws.writeUser("LdapServerProperties.ini", "[FS1]\nEcryptedPort=636\nCertificateNameandLocation=/c.pem\nOld=1\n"
                                             "[FS2]\nSearchTimeout=1\n");
    frmServerPropertiesImpl dialog;
    ServerDialog d(dialog);
    dialog.setServerName("fs1");
    showAndWait(dialog);
    click(d.plain);
    EXPECT_EQ(d.shown(), "20 5 plain 389 636(disabled) [/c.pem](disabled)");
    // Set directly, not typed: only the written value matters here.
    d.search->setValue(45);
    click(d.ok);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ws.userSection("LdapServerProperties.ini", "FS1"),
              (Entries{{"SearchTimeout", "45"}, {"ConnectionTimeout", "5"}, {"UnecryptedPort", "389"}}));
    EXPECT_EQ(ws.userSection("LdapServerProperties.ini", "FS2"), (Entries{{"SearchTimeout", "1"}}));

    // The reshow reads back the 45 the first OK stored, so the second write shows it again.
    showAndWait(dialog);
    click(d.encrypted);
    d.certificate->clear();
    click(d.ok);
    EXPECT_EQ(ws.userSection("LdapServerProperties.ini", "FS1"), (Entries{{"SearchTimeout", "45"},
                                                                          {"ConnectionTimeout", "5"},
                                                                          {"EcryptedPort", "636"},
                                                                          {"CertificateNameandLocation", ""}}));
}

// With the focus in a spin box, Escape closes the dialog like Cancel. The encrypted mode stays
// checked and the file keeps its exact text.
TEST(ServerPropertiesDialog, escapeClosesWithoutSwitchingToUnencrypted) {
    SettingsWorkstation ws;
    const std::string stored = "[FS1]\nSearchTimeout=20\nConnectionTimeout=5\nEcryptedPort=636\n"
                               "CertificateNameandLocation=/c.pem\n";
    ws.writeUser("LdapServerProperties.ini", stored);
    frmServerPropertiesImpl dialog;
    ServerDialog d(dialog);
    dialog.setServerName("FS1");
    showAndWait(dialog);
    dialog.activateWindow();
    d.encryptedPort->setFocus();
    // focusWidget() is null when no widget of the application has focus; the dialog then takes the
    // key itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(d.encrypted->isChecked());
    EXPECT_EQ(ws.userText("LdapServerProperties.ini"), stored);
    // Nothing binds the key to the mode either.
    EXPECT_TRUE(d.plain->shortcut().isEmpty());
}

// Cancel leaves A's values in the widgets. Showing for B, which has no section, must reset every
// field to the defaults rather than keep A's.
TEST(ServerPropertiesDialog, eachShowStartsFromTheNextServersValues) {
    SettingsWorkstation ws;
    ws.writeUser("LdapServerProperties.ini", "[A]\nSearchTimeout=1\nConnectionTimeout=2\nEcryptedPort=3\n"
                                             "CertificateNameandLocation=/a.pem\n");
    frmServerPropertiesImpl dialog;
    ServerDialog d(dialog);
    dialog.setServerName("A");
    showAndWait(dialog);
    EXPECT_EQ(d.shown(), "1 2 encrypted 389(disabled) 3 [/a.pem]");
    click(d.cancel);
    dialog.setServerName("B");
    showAndWait(dialog);
    EXPECT_EQ(d.shown(), "20 5 plain 389 636(disabled) [](disabled)");
}

// The directory-server dialogs the configuration dialog keeps, each opened with its Properties
// button: left with edits and the focus moved on, by a click on Cancel (which takes the focus),
// or by Escape, and opened again, each starts afresh, with the stored values and the focus where its first
// showing had it, so Return does again what it did the first time.
TEST(ConfigurationDialog, theDirectoryServerDialogsShownAgainAfterCancelStartAfresh) {
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", "[Main]\nEnableLDAPContextlessLogin=1\nEnableLDAPContextSearchScope=1\n"
                                 "Trees=ACME;\nServers=FS1;\n");
    ws.writeUser("LdapTreeProperties.ini", "[ACME]\nSearchContextAndSubtree=1\nContexts=O=Acme;\n");
    const std::string server = "[FS1]\nSearchTimeout=30\nConnectionTimeout=7\nEcryptedPort=700\n"
                               "CertificateNameandLocation=/etc/ssl/ldap.pem\n";
    ws.writeUser("LdapServerProperties.ini", server);
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    // One case per properties dialog. open selects the list's first row and clicks its Properties
    // button, shown renders the stored values, and edit changes some of them.
    struct Case {
        const char* name;
        std::function<QDialog*()> open;
        std::function<std::string(QDialog&)> shown;
        std::function<void(QDialog&)> edit;
        const char* stored;  // what the files hold, as the dialog shows it
        bool escape = false; // left with Escape, else with a click on Cancel
    };
    const Case cases[] = {
        {"server properties",
         [&] {
             clickRow(d.servers, 0);
             click(d.serverProperties);
             return static_cast<QDialog*>(dialog.getServerPropertiesDialog());
         },
         [](QDialog& shown) { return ServerDialog(*static_cast<frmServerPropertiesImpl*>(&shown)).shown(); },
         [](QDialog& shown) {
             ServerDialog server(*static_cast<frmServerPropertiesImpl*>(&shown));
             // selectAll makes the typed "45" replace the value rather than join it.
             server.search->selectAll();
             QTest::keyClicks(server.search, "45");
             click(server.plain);
         },
         "30 7 encrypted 389(disabled) 700 [/etc/ssl/ldap.pem]"},
        {"tree properties",
         [&] {
             clickRow(d.trees, 0);
             click(d.treeProperties);
             return static_cast<QDialog*>(dialog.getTreePropertiesDialog());
         },
         [](QDialog& shown) {
             auto* list = child<QListWidget>(shown, "listBox_Contexts");
             std::string text =
                 child<QRadioButton>(shown, "radioButton_SearchContextOnly")->isChecked() ? "only" : "subtree";
             for (const std::string& entry : entries(list))
                 text += " " + entry;
             return text;
         },
         [](QDialog& shown) {
             click(child<QRadioButton>(shown, "radioButton_SearchContextOnly"));
             type(child<QLineEdit>(shown, "lineEdit_Context"), "OU=Sales.O=Acme");
             click(child<QPushButton>(shown, "pushButton_AddContext"));
         },
         "subtree O=Acme"},
    };
    // Each case runs twice, left first with Cancel and then with Escape: four runs over the same
    // two dialog objects. The second show of every run is the check, so each run starts from the
    // previous run's hidden dialog.
    std::vector<Case> ways;
    for (const bool escape : {false, true})
        for (Case c : cases) {
            c.escape = escape;
            ways.push_back(c);
        }
    for (const Case& c : ways) {
        SCOPED_TRACE(std::string(c.name) + (c.escape ? " left with Escape" : " left with Cancel"));
        QDialog* shown = c.open();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        ASSERT_TRUE(tvctest::takesTheKeys(shown)) << "the keys go to " << tvctest::focusName();
        // Remembers which widget had the focus on the first showing, to compare after the reopen.
        const std::string first = tvctest::focusName();
        const std::string stored = c.shown(*shown);
        EXPECT_EQ(stored, c.stored);

        c.edit(*shown);
        // If the edits did not show, the reset check below would pass without proving anything.
        ASSERT_NE(c.shown(*shown), stored) << "the edits show";
        // Tab moves the focus off the edited widget, so the reopen must put it back and not keep
        // it where it was left.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (c.escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            click(child<QPushButton>(*shown, "pushButton_Cancel"));
        ASSERT_FALSE(shown->isVisible());

        // The configuration dialog returns the same object again, so any leftover state would
        // still be visible in it.
        ASSERT_EQ(c.open(), shown) << "the same dialog again";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        ASSERT_TRUE(tvctest::takesTheKeys(shown)) << "the keys go to " << tvctest::focusName();
        EXPECT_EQ(tvctest::focusName(), first);
        EXPECT_EQ(c.shown(*shown), stored);
        // Hidden before the next run, whose open must show it afresh.
        shown->hide();
    }
    // Neither Cancel nor Escape wrote the server file in any of the runs.
    EXPECT_EQ(ws.userText("LdapServerProperties.ini"), server) << "Cancel stores nothing";
}

// --- a tree's directory-server properties
// -------------------------------------------------------------------------------

class TreeDialog {
public:
    // Looks up the tree dialog's widgets; "remove" is the form's Delete button.
    explicit TreeDialog(frmTreePropertiesImpl& d)
        : dialog(d), subtree(child<QRadioButton>(d, "radioButton_SearchContextAndSubtree")),
          only(child<QRadioButton>(d, "radioButton_SearchContextOnly")), line(child<QLineEdit>(d, "lineEdit_Context")),
          list(child<QListWidget>(d, "listBox_Contexts")), add(child<QPushButton>(d, "pushButton_AddContext")),
          remove(child<QPushButton>(d, "pushButton_DeleteContext")),
          replace(child<QPushButton>(d, "pushButton_ReplaceContext")),
          up(child<QPushButton>(d, "pushButton_UpContext")), down(child<QPushButton>(d, "pushButton_DownContext")),
          ok(child<QPushButton>(d, "pushButton_OK")), cancel(child<QPushButton>(d, "pushButton_Cancel")) {}

    // One digit per button, in the order add, remove, replace, up, down, "1" when enabled. For
    // example, "01011" means Delete, Up and Down are enabled.
    std::string buttons() const {
        std::string result;
        for (QPushButton* b : {add, remove, replace, up, down})
            result += b->isEnabled() ? "1" : "0";
        return result;
    }

    frmTreePropertiesImpl& dialog;
    QRadioButton *subtree, *only;
    QLineEdit* line;
    QListWidget* list;
    QPushButton *add, *remove, *replace, *up, *down, *ok, *cancel;
};

// The form itself starts on subtree, but a tree with no section in the file shows context-only.
// The section is written under the upper-cased name, with SearchContextOnly=1 and an empty
// Contexts.
TEST(TreePropertiesDialog, aTreeWithoutSectionSearchesTheContextOnly) {
    SettingsWorkstation ws;
    frmTreePropertiesImpl dialog;
    TreeDialog d(dialog);
    EXPECT_TRUE(d.subtree->isChecked()) << "the form's own start";
    dialog.setTreeName("acme");
    showAndWait(dialog);
    EXPECT_TRUE(d.only->isChecked());
    EXPECT_EQ(d.list->count(), 0);
    EXPECT_EQ(d.buttons(), "00000");
    click(d.ok);
    EXPECT_EQ(ws.userSection("LdapTreeProperties.ini", "ACME"),
              (Entries{{"SearchContextOnly", "1"}, {"Contexts", ""}}));
}

// With both search flags present, subtree is checked. Contexts keep the file's order and are
// written back in the list's order, each ending in ';'.
TEST(TreePropertiesDialog, contextsAreEditedAndWrittenInOrder) {
    SettingsWorkstation ws;
    ws.writeUser("LdapTreeProperties.ini", "[ACME]\nSearchContextOnly=1\nSearchContextAndSubtree=1\n"
                                           "Contexts=O=Acme;OU=Sales.O=Acme;\n");
    frmTreePropertiesImpl dialog;
    TreeDialog d(dialog);
    dialog.setTreeName("Acme");
    showAndWait(dialog);
    EXPECT_TRUE(d.subtree->isChecked());
    EXPECT_EQ(entries(d.list), (std::vector<std::string>{"O=Acme", "OU=Sales.O=Acme"}));

    type(d.line, "OU=Dev.O=Acme");
    // With text typed but no row selected, only Add is enabled.
    EXPECT_EQ(d.buttons(), "10000");
    click(d.add);
    EXPECT_EQ(d.line->text(), "");
    // Add clears the edit and selects nothing, so every button is off again.
    EXPECT_EQ(d.buttons(), "00000");

    // add delete replace up down, after each step
    clickRow(d.list, 1);
    // Row 1 of 3 with an empty edit: Delete, Up and Down are on; Replace needs text.
    EXPECT_EQ(d.buttons(), "01011");
    click(d.up);
    EXPECT_EQ(entries(d.list), (std::vector<std::string>{"OU=Sales.O=Acme", "O=Acme", "OU=Dev.O=Acme"}));
    EXPECT_EQ(d.list->currentRow(), 0);
    // The moved entry stays current at row 0, the top, so Up goes off.
    EXPECT_EQ(d.buttons(), "01001");
    clickRow(d.list, 1);
    click(d.down);
    EXPECT_EQ(entries(d.list), (std::vector<std::string>{"OU=Sales.O=Acme", "OU=Dev.O=Acme", "O=Acme"}));
    // The moved entry is now last, row 2, so Down goes off.
    EXPECT_EQ(d.list->currentRow(), 2);
    EXPECT_EQ(d.buttons(), "01010");

    type(d.line, "O=Other");
    // Text typed while row 2 is selected: Add, Delete, Replace and Up are on.
    EXPECT_EQ(d.buttons(), "11110");
    click(d.replace);
    // Replace puts the text in place of the selected entry and clears the edit.
    EXPECT_EQ(entries(d.list), (std::vector<std::string>{"OU=Sales.O=Acme", "OU=Dev.O=Acme", "O=Other"}));
    EXPECT_EQ(d.line->text(), "");

    clickRow(d.list, 0);
    click(d.remove);
    EXPECT_EQ(entries(d.list), (std::vector<std::string>{"OU=Dev.O=Acme", "O=Other"}));
    // After Delete nothing is selected and every button is off.
    EXPECT_EQ(d.buttons(), "00000");
    EXPECT_TRUE(d.list->selectedItems().isEmpty());
    clickRow(d.list, 0);
    // Row 0 of 2: Delete and Down only.
    EXPECT_EQ(d.buttons(), "01001");

    // Context-only is written as SearchContextOnly=1 with no subtree key.
    click(d.only);
    click(d.ok);
    EXPECT_EQ(ws.userSection("LdapTreeProperties.ini", "ACME"),
              (Entries{{"SearchContextOnly", "1"}, {"Contexts", "OU=Dev.O=Acme;O=Other;"}}));
}

// Answers every modal box by closing it, keeping the texts of the message boxes.
vkModal::Answer collectingMessageBoxes(QStringList& texts) {
    // Captures the list by reference, so it must outlive the answer. Modal dialogs that are not
    // message boxes are rejected without a record.
    return [&texts](QDialog& shown) {
        if (auto* box = qobject_cast<QMessageBox*>(&shown))
            texts << box->text();
        shown.reject();
    };
}

// A ';' separates the stored contexts: a context holding one is refused when it
// is added or put in place of another, with the reason, and is never stored split.
TEST(TreePropertiesDialog, aContextWithTheSeparatorIsRefusedWithTheReason) {
    // "O=Kept" is added first. "O=A;O=B" is then refused by Add and again by Replace over row 0,
    // giving two identical boxes. The refused text stays in the edit, and only "O=Kept;" is
    // stored.
    SettingsWorkstation ws;
    QStringList boxes;
    vkModal::ScopedAnswer answer(collectingMessageBoxes(boxes));
    frmTreePropertiesImpl dialog;
    TreeDialog d(dialog);
    dialog.setTreeName("ACME");
    showAndWait(dialog);
    click(d.subtree);
    type(d.line, "O=Kept");
    click(d.add);
    type(d.line, "O=A;O=B");
    click(d.add);
    clickRow(d.list, 0);
    click(d.replace);
    EXPECT_EQ(boxes, QStringList(2, "A tree, context, server or script name cannot contain \";\": O=A;O=B"));
    EXPECT_EQ(d.line->text(), "O=A;O=B") << "the text stays to be corrected";
    click(d.ok);
    EXPECT_EQ(ws.userSection("LdapTreeProperties.ini", "ACME"),
              (Entries{{"SearchContextAndSubtree", "1"}, {"Contexts", "O=Kept;"}}));
}

// The same for the trees and servers of the configuration dialog.
TEST(ConfigurationDialog, aTreeOrServerWithTheSeparatorIsRefusedWithTheReason) {
    // Contextless is turned on so both lists can be edited. Each refused name raises one box, and
    // neither list gains an entry.
    SettingsWorkstation ws;
    QStringList boxes;
    vkModal::ScopedAnswer answer(collectingMessageBoxes(boxes));
    frmConfigurationImpl dialog;
    ConfigurationDialog d(dialog);
    showAndWait(dialog);
    click(d.contextless);
    type(d.treeEdit, "team;night");
    click(d.addTree);
    type(d.serverEdit, "fs1;fs2");
    click(d.addServer);
    EXPECT_EQ(boxes, (QStringList{"A tree, context, server or script name cannot contain \";\": team;night",
                                  "A tree, context, server or script name cannot contain \";\": fs1;fs2"}));
    EXPECT_EQ(entries(d.trees), std::vector<std::string>{});
    EXPECT_EQ(entries(d.servers), std::vector<std::string>{});
    click(d.ok);
    EXPECT_EQ(ws.userSection("LdapConf.ini", "Main"),
              (Entries{{"EnableLDAPContextlessLogin", "1"}, {"Trees", ""}, {"Servers", ""}}));
}

// Text typed but never added stays in the edit across Cancel and the next show. Cancel creates no
// file.
TEST(TreePropertiesDialog, typedTextSurvivesCancelAndCancelWritesNothing) {
    SettingsWorkstation ws;
    frmTreePropertiesImpl dialog;
    TreeDialog d(dialog);
    dialog.setTreeName("acme");
    showAndWait(dialog);
    type(d.line, "O=Half");
    click(d.cancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(ws.userFileExists("LdapTreeProperties.ini"));
    showAndWait(dialog);
    EXPECT_EQ(d.line->text(), "O=Half");
}

// --- texts come through the installed translators
// ---------------------------------------------------------------------

class MarkingTranslator : public QTranslator {
public:
    // Returns "<context|source>" for every lookup, so each text shows which form context and
    // source text it was asked for.
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        return QString("<%1|%2>").arg(context, sourceText);
    }
    // A translator that reports itself empty does not make installation notify the widgets;
    // returning false makes it raise a language change.
    bool isEmpty() const override { return false; }
};

// All three dialogs exist before the translator is installed, so the marked texts prove that they
// retranslate on a language change and do not only translate once at construction.
TEST(DialogTexts, formTextsAreLookedUpAndFollowALanguageChange) {
    SettingsWorkstation ws;
    frmConfigurationImpl configuration;
    frmServerPropertiesImpl server;
    frmTreePropertiesImpl tree;
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Delivers the language-change events to the widgets before the texts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QCheckBox>(configuration, "checkBox_EnableLDAPTreelessLogin")->text().toStdString(),
              "<frmConfiguration|Enable LDAP Treeless L&ogin>");
    EXPECT_EQ(child<QRadioButton>(server, "radioButton_EcryptedData")->text().toStdString(),
              "<frmServerProperties|Encrypted Data (SSL)>");
    EXPECT_EQ(child<QPushButton>(tree, "pushButton_ReplaceContext")->text().toStdString(),
              "<frmTreeProperties|&Replace>");
    EXPECT_EQ(configuration.windowTitle().toStdString(), "<frmConfiguration|Tarvex Client Configuration>");
    QCoreApplication::removeTranslator(&translator);
    // Removing the translator raises another language change, after which the source texts return.
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QPushButton>(tree, "pushButton_ReplaceContext")->text().toStdString(), "&Replace");
}

} // namespace
