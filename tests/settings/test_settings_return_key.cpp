// Return on a focused button of the settings dialogs: the focus reaches the
// button by Tab, and Return does what the button says. OK, the default of each
// dialog, writes the settings; no other button may.
#include "frmConfigurationImpl.h"
#include "frmServerPropertiesImpl.h"
#include "frmTreePropertiesImpl.h"
#include "qStringPrinter.h"
#include "returnKey.h"
#include "settingsWorkstation.h"
#include "vkModal.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace {

void clickRow(QWidget& dialog, const char* list, int row) {
    auto* view = dialog.findChild<QListWidget*>(list);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(row)).center());
}

void type(QWidget& dialog, const char* edit, const char* text) {
    auto* line = dialog.findChild<QLineEdit*>(edit);
    QTest::mouseClick(line, Qt::LeftButton);
    QTest::keyClicks(line, text);
}

const char* const storedConfiguration =
    "[Main]\nEnableLDAPContextlessLogin=1\nEnableLDAPContextSearchScope=1\nTrees=T1;T2;\nServers=S1;S2;S3;\n";
const char* const storedServer = "[S1]\nSearchTimeout=30\nConnectionTimeout=7\nUnecryptedPort=389\n";
const char* const storedTree = "[T1]\nSearchContextAndSubtree=1\nContexts=O=A;O=B;O=C;\n";

enum class Dialog { Configuration, Server, Tree };

struct KeyCase {
    const char* name;
    Dialog dialog;
    const char* button;
    // Puts the dialog where the button is enabled, as a user would.
    std::function<void(QDialog&)> prepare;
};

class SettingsReturnKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SettingsReturnKey, theFocusedButtonTakesReturnAndNothingIsSaved) {
    const KeyCase& c = GetParam();
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", storedConfiguration);
    ws.writeUser("LdapServerProperties.ini", storedServer);
    ws.writeUser("LdapTreeProperties.ini", storedTree);
    // Whatever the button opens modally is closed again.
    vkModal::ScopedAnswer closeModal([](QDialog& shown) { shown.reject(); });

    std::unique_ptr<QDialog> dialog;
    QPushButton* ok = nullptr;
    switch (c.dialog) {
    case Dialog::Configuration:
        dialog = std::make_unique<frmConfigurationImpl>();
        ok = dialog->findChild<QPushButton*>("pushButton_OK");
        break;
    case Dialog::Server: {
        auto server = std::make_unique<frmServerPropertiesImpl>();
        server->setServerName("S1");
        ok = server->findChild<QPushButton*>("pushButton_Ok");
        dialog = std::move(server);
        break;
    }
    case Dialog::Tree: {
        auto tree = std::make_unique<frmTreePropertiesImpl>();
        tree->setTreeName("T1");
        ok = tree->findChild<QPushButton*>("pushButton_OK");
        dialog = std::move(tree);
        break;
    }
    }
    dialog->show();
    ASSERT_TRUE(tvctest::activate(*dialog));
    ASSERT_TRUE(ok->isDefault());
    if (c.prepare)
        c.prepare(*dialog);
    auto* button = dialog->findChild<QPushButton*>(c.button);
    ASSERT_TRUE(button->isEnabled());

    EXPECT_EQ(tvctest::returnOn(button), QStringList{c.button});

    EXPECT_EQ(dialog->isVisible(), QString(c.button) != "pushButton_Cancel");
    EXPECT_EQ(ws.userText("LdapConf.ini"), storedConfiguration);
    EXPECT_EQ(ws.userText("LdapServerProperties.ini"), storedServer);
    EXPECT_EQ(ws.userText("LdapTreeProperties.ini"), storedTree);
}

const KeyCase keyCases[] = {
    {"configurationCancel", Dialog::Configuration, "pushButton_Cancel",
     [](QDialog& d) { type(d, "lineEdit_Tree", "NEW"); }},
    {"configurationAddTree", Dialog::Configuration, "pushButton_AddTree",
     [](QDialog& d) { type(d, "lineEdit_Tree", "NEW"); }},
    {"configurationDeleteTree", Dialog::Configuration, "pushButton_DeleteTree",
     [](QDialog& d) { clickRow(d, "listBox_Trees", 0); }},
    {"configurationTreeProperties", Dialog::Configuration, "pushButton_TreeProperties",
     [](QDialog& d) { clickRow(d, "listBox_Trees", 0); }},
    {"configurationAddServer", Dialog::Configuration, "pushButton_AddServer",
     [](QDialog& d) { type(d, "lineEdit_Server", "NEW"); }},
    {"configurationDeleteServer", Dialog::Configuration, "pushButton_DeleteServer",
     [](QDialog& d) { clickRow(d, "listBox_Servers", 1); }},
    {"configurationServerProperties", Dialog::Configuration, "pushButton_ServerProperties",
     [](QDialog& d) { clickRow(d, "listBox_Servers", 1); }},
    {"configurationUp", Dialog::Configuration, "pushButton_UpServer",
     [](QDialog& d) { clickRow(d, "listBox_Servers", 1); }},
    {"configurationDown", Dialog::Configuration, "pushButton_DownServer",
     [](QDialog& d) { clickRow(d, "listBox_Servers", 1); }},
    {"serverCancel", Dialog::Server, "pushButton_Cancel", {}},
    {"treeCancel", Dialog::Tree, "pushButton_Cancel", [](QDialog& d) { type(d, "lineEdit_Context", "O=D"); }},
    {"treeAdd", Dialog::Tree, "pushButton_AddContext", [](QDialog& d) { type(d, "lineEdit_Context", "O=D"); }},
    {"treeDelete", Dialog::Tree, "pushButton_DeleteContext", [](QDialog& d) { clickRow(d, "listBox_Contexts", 1); }},
    {"treeReplace", Dialog::Tree, "pushButton_ReplaceContext",
     [](QDialog& d) {
         clickRow(d, "listBox_Contexts", 1);
         type(d, "lineEdit_Context", "O=D");
     }},
    {"treeUp", Dialog::Tree, "pushButton_UpContext", [](QDialog& d) { clickRow(d, "listBox_Contexts", 1); }},
    {"treeDown", Dialog::Tree, "pushButton_DownContext", [](QDialog& d) { clickRow(d, "listBox_Contexts", 1); }},
};

INSTANTIATE_TEST_SUITE_P(Settings, SettingsReturnKey, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A button that greys itself by its own press (Up on the first row, Add once its box is
// empty again) hands the focus to its list or box, not to the next button of the tab
// chain: the next Return presses no other button of the list (Down, Delete).
struct GreyedCase {
    const char* name;
    Dialog dialog;
    const char* list;
    const char* button;
    std::function<void(QDialog&)> prepare;
    QStringList rows; // of the list after the press
};

void PrintTo(const GreyedCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsGreyedButton : public ::testing::TestWithParam<GreyedCase> {};

TEST_P(SettingsGreyedButton, returnAgainPressesNoOtherButton) {
    const GreyedCase& c = GetParam();
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", storedConfiguration);
    ws.writeUser("LdapTreeProperties.ini", storedTree);
    vkModal::ScopedAnswer closeModal([](QDialog& shown) { shown.reject(); });
    std::unique_ptr<QDialog> dialog;
    if (c.dialog == Dialog::Configuration) {
        dialog = std::make_unique<frmConfigurationImpl>();
    } else {
        auto tree = std::make_unique<frmTreePropertiesImpl>();
        tree->setTreeName("T1");
        dialog = std::move(tree);
    }
    dialog->show();
    ASSERT_TRUE(tvctest::activate(*dialog));
    c.prepare(*dialog);
    auto* button = dialog->findChild<QPushButton*>(c.button);
    EXPECT_EQ(tvctest::returnOn(button), QStringList{c.button});
    ASSERT_FALSE(button->isEnabled());
    auto* list = dialog->findChild<QListWidget*>(c.list);
    const auto rows = [&] {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    };
    ASSERT_EQ(rows(), c.rows);

    tvctest::ClickedButtons clicked(*dialog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return may still press OK, the dialog's default, which keeps the list as it stands.
    EXPECT_TRUE(clicked.names().isEmpty() || clicked.names() == QStringList{"pushButton_OK"})
        << clicked.names().join(",").toStdString();
    EXPECT_EQ(rows(), c.rows);
}

const GreyedCase greyedCases[] = {
    {"configurationUpToTheTop",
     Dialog::Configuration,
     "listBox_Servers",
     "pushButton_UpServer",
     [](QDialog& d) { clickRow(d, "listBox_Servers", 1); },
     {"S2", "S1", "S3"}},
    {"treeUpToTheTop",
     Dialog::Tree,
     "listBox_Contexts",
     "pushButton_UpContext",
     [](QDialog& d) { clickRow(d, "listBox_Contexts", 1); },
     {"O=B", "O=A", "O=C"}},
    {"treeDownToTheEnd",
     Dialog::Tree,
     "listBox_Contexts",
     "pushButton_DownContext",
     [](QDialog& d) { clickRow(d, "listBox_Contexts", 1); },
     {"O=A", "O=C", "O=B"}},
    // A context chosen in the list, a new one typed and added: the next Return must not delete the chosen one.
    {"treeAddWithAContextChosen",
     Dialog::Tree,
     "listBox_Contexts",
     "pushButton_AddContext",
     [](QDialog& d) {
         clickRow(d, "listBox_Contexts", 1);
         type(d, "lineEdit_Context", "O=D");
     },
     {"O=A", "O=B", "O=C", "O=D"}},
};

INSTANTIATE_TEST_SUITE_P(Settings, SettingsGreyedButton, ::testing::ValuesIn(greyedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Names typed into a box and added from the keyboard, one after the other: Tab to Add and
// Return or Space, or Add's own key from the box. Add greys itself once its box is empty
// again, and the focus goes back to the box: the next name typed is the next name added,
// never a search in the list beside it, whose next Tab and Return would press Delete.
struct TypedBox {
    const char* name;
    Dialog dialog;
    const char* box;
    const char* button;
    Qt::Key key; // Add's own key, with Alt
    const char* list;
    const char* file;
    const char* section;
    const char* entry;
    QStringList stored; // the rows before anything is added
    QStringList names;  // typed and added in this order
};

void PrintTo(const TypedBox& c, std::ostream* out) {
    *out << c.name;
}

enum class Press { TabReturn, TabSpace, OwnKey };

const TypedBox typedBoxes[] = {
    {"configurationServers",
     Dialog::Configuration,
     "lineEdit_Server",
     "pushButton_AddServer",
     Qt::Key_D,
     "listBox_Servers",
     "LdapConf.ini",
     "Main",
     "Servers",
     {"S1", "S2", "S3"},
     {"SRVONE", "SRVTWO", "SRVTHREE"}},
    {"configurationTrees",
     Dialog::Configuration,
     "lineEdit_Tree",
     "pushButton_AddTree",
     Qt::Key_A,
     "listBox_Trees",
     "LdapConf.ini",
     "Main",
     "Trees",
     {"T1", "T2"},
     {"TREEONE", "TREETWO", "TREETHREE"}},
    {"treeContexts",
     Dialog::Tree,
     "lineEdit_Context",
     "pushButton_AddContext",
     Qt::Key_A,
     "listBox_Contexts",
     "LdapTreeProperties.ini",
     "T1",
     "Contexts",
     {"O=A", "O=B", "O=C"},
     {"O=ONE", "O=ONE.OU=TWO", "O=ONE.OU=THREE"}},
};

QStringList listRows(const QListWidget& list) {
    QStringList rows;
    for (int row = 0; row < list.count(); ++row)
        rows << list.item(row)->text();
    return rows;
}

// Presses the button from the keyboard, the focus in its box, and waits until the press has
// done its work (Add's own key clicks it a moment later, as the toolkit shows the press).
::testing::AssertionResult pressFromTheBox(QPushButton* button, Press press, Qt::Key key, const QListWidget& list) {
    const int before = list.count();
    switch (press) {
    case Press::TabReturn:
    case Press::TabSpace:
        if (::testing::AssertionResult reached = tvctest::tabTo(button); !reached)
            return reached;
        QTest::keyClick(button, press == Press::TabReturn ? Qt::Key_Return : Qt::Key_Space);
        break;
    case Press::OwnKey:
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        break;
    }
    if (!QTest::qWaitFor([&] { return list.count() == before + 1; }, 2000))
        return ::testing::AssertionFailure() << "the press added no row";
    return ::testing::AssertionSuccess();
}

class SettingsTypedNames : public ::testing::TestWithParam<std::tuple<TypedBox, Press>> {};

TEST_P(SettingsTypedNames, eachNameTypedAfterAnAddIsAddedToo) {
    const auto& [c, press] = GetParam();
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", storedConfiguration);
    ws.writeUser("LdapTreeProperties.ini", storedTree);
    std::unique_ptr<QDialog> dialog;
    QPushButton* ok = nullptr;
    if (c.dialog == Dialog::Configuration) {
        dialog = std::make_unique<frmConfigurationImpl>();
        ok = dialog->findChild<QPushButton*>("pushButton_OK");
    } else {
        auto tree = std::make_unique<frmTreePropertiesImpl>();
        tree->setTreeName("T1");
        ok = tree->findChild<QPushButton*>("pushButton_OK");
        dialog = std::move(tree);
    }
    dialog->show();
    ASSERT_TRUE(tvctest::activate(*dialog));
    auto* box = dialog->findChild<QLineEdit*>(c.box);
    auto* button = dialog->findChild<QPushButton*>(c.button);
    auto* list = dialog->findChild<QListWidget*>(c.list);
    ASSERT_EQ(listRows(*list), c.stored);

    QTest::mouseClick(box, Qt::LeftButton);
    for (const QString& name : c.names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(tvctest::focusName(), c.box);
        QTest::keyClicks(QApplication::focusWidget(), name);
        ASSERT_TRUE(pressFromTheBox(button, press, c.key, *list));
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_EQ(tvctest::focusName(), c.box);
    EXPECT_EQ(listRows(*list), c.stored + c.names);

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    const auto section = ws.userSection(c.file, c.section);
    ASSERT_TRUE(section.has_value());
    std::string stored;
    for (const auto& [key, value] : *section)
        if (key == c.entry)
            stored = value;
    EXPECT_EQ(stored, ((c.stored + c.names).join(';') + ";").toStdString());
}

std::string typedNamesCase(const ::testing::TestParamInfo<std::tuple<TypedBox, Press>>& info) {
    static const char* const presses[] = {"TabReturn", "TabSpace", "OwnKey"};
    return std::string(std::get<0>(info.param).name) + "By" + presses[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsTypedNames,
                         ::testing::Combine(::testing::ValuesIn(typedBoxes),
                                            ::testing::Values(Press::TabReturn, Press::TabSpace, Press::OwnKey)),
                         typedNamesCase);

// As a user first meets it: contextless login turned on with its key, a server name typed
// into the clicked box, Tab to Add and Return, the next name the same way, then OK.
TEST(ConfigurationTypedServers, twoTypedIntoAFreshConfigurationAreBothStored) {
    SettingsWorkstation ws;
    frmConfigurationImpl dialog;
    dialog.show();
    ASSERT_TRUE(tvctest::activate(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    auto* box = dialog.findChild<QLineEdit*>("lineEdit_Server");
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isEnabled(); }, 2000));
    QTest::mouseClick(box, Qt::LeftButton);
    for (const char* name : {"SRVONE", "SRVTWO"}) {
        QTest::keyClicks(QApplication::focusWidget(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton_OK"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ws.userSection("LdapConf.ini", "Main"),
              (SettingsWorkstation::Entries{
                  {"EnableLDAPContextlessLogin", "1"}, {"Trees", ""}, {"Servers", "SRVONE;SRVTWO;"}}));
}

} // namespace
