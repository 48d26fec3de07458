// The map dialog, driven through its widgets against a simulated workstation:
// validation, mapping with the tree identity or after a login, replacing a
// mapping, the map-name list, the remote chooser's answer and the start-up box.
#include "MapComboBox.h"
#include "MapListBox.h"
#include "MapListBoxItem.h"
#include "absBRPath.h"
#include "absLoginObject.h"
#include "frmConfirmationVOSAImpl.h"
#include "frmLoginImpl.h"
#include "frmMountImpl.h"
#include "guiMountEngine.h"
#include "krnLoginEngine.h"
#include "krnMountEngine.h"
#include "mappingTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tvctest::MappingWorkstation;
using tvctest::ModalScript;

// Each test gets a fresh workstation, a spare folder for links outside home, and a mount engine;
// members are built in declaration order, so the engine appears only after HOME points at the
// private folder.
class MapDialog : public ::testing::Test {
protected:
    frmMountImpl& dialog() { return *engine.getMountForm(); }
    // A missing widget records a failure naming it and yields null.
    template <class W> W* widget(const char* name) {
        W* found = dialog().findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* remote() { return widget<QLineEdit>("LineEdit_Remote"); }
    QLineEdit* local() { return widget<QLineEdit>("LineEdit_Local"); }
    MapComboBox* name() { return widget<MapComboBox>("ComboBox_MapName"); }
    QCheckBox* startup() { return widget<QCheckBox>("checkBox_Startup"); }
    void fill(const QString& remoteText, const QString& mapName) {
        remote()->setText(remoteText);
        name()->setEditText(mapName);
    }
    void map() { widget<QPushButton>("PushButton_Mount")->click(); }
    std::string home(const std::string& name) const { return station.home() + "/" + name; }
    // Looks through the engine's mounts by exact local path and returns that mount's directory
    // path, or "" when the link has no mapping.
    std::string mappedDir(const std::string& link) {
        for (const absMntEntry& entry : engine.getkrnMountEngine()->getMounts()) {
            if (entry.getLocalPath() == link)
                return entry.getDirPath();
        }
        return "";
    }

    MappingWorkstation station;
    tvctest::TempDir places;
    guiMountEngine engine;
};

TEST_F(MapDialog, showingResetsTheFieldsToTheDefaultLocation) {
    engine.ShowMountForm();
    EXPECT_EQ(dialog().windowTitle(), "Tarvex Map Directory");
    EXPECT_EQ(local()->text().toStdString(), station.home());
    fill("\\\\FS1\\DATA:public", "G");
    // A second ShowMountForm call must clear what fill() typed, proving the reset happens on every
    // show.
    engine.ShowMountForm(); // hides and shows again: the same reset
    EXPECT_EQ(remote()->text(), "");
    EXPECT_EQ(name()->currentText(), "");
    EXPECT_FALSE(startup()->isChecked());
    // The start-up box is expected enabled exactly when the effective user id is not 0.
    EXPECT_EQ(startup()->isEnabled(), ::geteuid() != 0) << "root cannot map at start-up";
}

// Each case first puts the focus on Close, so a case whose focus is null proves the dialog left it
// there; a fresh ModalScript per case keeps seen() to that case's single box.
TEST_F(MapDialog, refusesIncompleteInputWithTheReasonAndTheFocusOnTheField) {
    station.loginAlice();
    engine.ShowMountForm();
    struct Case {
        QString remote, local, name;
        QString message;
        const char* focus; // the field that gets the focus; null: it stays where it was
    };
    const QString home = QString::fromStdString(station.home());
    // The refused inputs cover an empty server, a server without a path, an empty or relative
    // local path ("home/u"), and map names that are empty, end in a colon, hold a space or hold
    // non-ASCII letters.
    const std::vector<Case> cases = {
        {"", home, "G", "Tarvex Server is not defined.", "LineEdit_Remote"},
        {"\\\\FS1", home, "G", "Tarvex File System Path is not defined.", "LineEdit_Remote"},
        {"\\\\FS1\\DATA:public", "", "G", "Local mount point is not defined", "LineEdit_Local"},
        {"\\\\FS1\\DATA:public", "home/u", "G", "Local mount point is not defined", nullptr},
        {"\\\\FS1\\DATA:public", home, "", "Map Name is not defined", "ComboBox_MapName"},
        {"\\\\FS1\\DATA:public", home, "G:", "Map Name is not defined", nullptr},
        {"\\\\FS1\\DATA:public", home, "my link", "Map Name is not defined", nullptr},
        {"\\\\FS1\\DATA:public", home, QString::fromUtf8("\xC3\xA9t\xC3\xA9"), "Map Name is not defined", nullptr},
    };
    for (const Case& c : cases) {
        fill(c.remote, c.name);
        local()->setText(c.local);
        widget<QPushButton>("PushButton_Close")->setFocus();
        ModalScript boxes({"&OK"});
        map();
        ASSERT_EQ(boxes.seen().size(), 1u) << c.message.toStdString();
        EXPECT_EQ(boxes.seen()[0].caption, "Error");
        EXPECT_EQ(boxes.seen()[0].text, c.message);
        EXPECT_EQ(boxes.seen()[0].buttons, QStringList{"&OK"});
        EXPECT_TRUE(boxes.seen()[0].arrowCursor) << "no wait cursor over a message";
        EXPECT_EQ(dialog().focusWidget()->objectName(), c.focus ? c.focus : "PushButton_Close")
            << c.message.toStdString();
        EXPECT_TRUE(dialog().isVisible());
    }
    // None of the refused inputs may have left a mapping behind.
    EXPECT_TRUE(station.mappedLinks().empty());
}

TEST_F(MapDialog, mapsWithTheTreeIdentityAndOffersToBrowseTheNewLink) {
    station.loginAlice();
    // With the desktop session variable set, answering "&Browse" must run the program first on
    // PATH with the new link as its one argument; arguments() waits up to 5 s for that run.
    tvctest::ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", "1");
    tvctest::FakeProgram nautilus("nautilus");
    engine.ShowMountForm();
    fill("\\\\FS1\\DATA:public", "my-link_1.0");
    ModalScript boxes({"&Browse"});
    map();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].caption, "Tarvex Map Directory");
    EXPECT_EQ(boxes.seen()[0].text, "Tarvex map directory has been created.");
    EXPECT_EQ(boxes.seen()[0].buttons, (QStringList{"&OK", "&Browse"}));
    EXPECT_EQ(boxes.seen()[0].defaultButton, "&Browse");
    // The file's content comes from DATA:public on the simulated FS1, proving the link reaches the
    // server directory.
    EXPECT_EQ(tvctest::readFile(home("my-link_1.0") + "/readme.txt"), "Read me");
    EXPECT_EQ(nautilus.arguments(), std::vector<std::string>{home("my-link_1.0")});
    EXPECT_FALSE(dialog().isVisible()) << "a successful mapping closes the dialog";
    EXPECT_FALSE(dialog().getMountLoginForm()->isVisible()) << "no login was asked for";
}

// The link path is the location joined to the name with "/": a location "/t/p/" gives "/t/p//S",
// stored as typed, while the file system still reaches the same folder as /t/p/S.
TEST_F(MapDialog, aLocationEndingInASlashGivesTheLinkPathAsTyped) {
    station.loginAlice();
    engine.ShowMountForm();
    local()->setText(QString::fromStdString(places.path() + "/"));
    fill("\\\\FS1\\DATA:sales", "S");
    ModalScript boxes({"&OK"});
    map();
    EXPECT_EQ(station.mappedLinks(), std::vector<std::string>{places.path() + "//S"});
    EXPECT_EQ(tvctest::readFile(places.file("S") + "/report.txt"), "Q1");
}

// The cases run in order on one dialog: "&No" and "<escape>" leave home/G on DATA:sales and the
// dialog open, so the question's wording is checked only then; "&Yes" replaces it and closes the
// dialog, and the trailing "&OK" answers the success box.
TEST_F(MapDialog, asksBeforeReplacingTheMappingAtTheSameLink) {
    station.loginAlice();
    station.mapDirectly(home("G"), "DATA:sales");
    station.mapDirectly(places.file("G"), "DATA:sales"); // same name elsewhere: never touched
    engine.ShowMountForm();
    struct Case {
        const char* answer;
        std::string expected; // what home/G maps afterwards
    };
    const std::vector<Case> cases = {
        {"&No", "\\\\FS1\\DATA:sales"},
        {"<escape>", "\\\\FS1\\DATA:sales"},
        {"&Yes", "\\\\FS1\\DATA:public"},
    };
    for (const Case& c : cases) {
        fill("\\\\FS1\\DATA:public", "G");
        ModalScript boxes({c.answer, "&OK"});
        map();
        ASSERT_GE(boxes.seen().size(), 1u) << c.answer;
        const tvctest::SeenDialog& question = boxes.seen()[0];
        if (mappedDir(home("G")) == "\\\\FS1\\DATA:sales") {
            EXPECT_EQ(question.caption, "Tarvex Services");
            EXPECT_EQ(question.text, "G: is already connected to \\\\FS1\\DATA:sales.\nDo you want to connect G: to "
                                     "DATA:public instead?");
            EXPECT_EQ(question.buttons, (QStringList{"&Yes", "&No"}));
            EXPECT_EQ(question.defaultButton, "&No");
        }
        EXPECT_EQ(mappedDir(home("G")), c.expected) << c.answer;
        EXPECT_EQ(dialog().isVisible(), std::string(c.answer) != "&Yes") << c.answer;
    }
    // A link of the same name in another folder is a different mapping and keeps its directory
    // through all three cases.
    EXPECT_EQ(mappedDir(places.file("G")), "\\\\FS1\\DATA:sales");
}

// DATA:nowhere cannot be mapped, so after "&Yes" the second box is the error, and the old mapping
// and its files must be back while the dialog stays open.
TEST_F(MapDialog, aReplacementThatFailsBringsTheOldMappingBack) {
    station.loginAlice();
    station.mapDirectly(home("G"), "DATA:sales");
    engine.ShowMountForm();
    fill("\\\\FS1\\DATA:nowhere", "G");
    ModalScript boxes({"&Yes", "&OK"});
    map();
    ASSERT_EQ(boxes.seen().size(), 2u);
    EXPECT_EQ(boxes.seen()[1].caption, "Error");
    EXPECT_EQ(boxes.seen()[1].text, "Cannot perform mount operation. Error:BRSetDriveBase2:Invalid Path.");
    EXPECT_EQ(mappedDir(home("G")), "\\\\FS1\\DATA:sales");
    EXPECT_EQ(tvctest::readFile(home("G") + "/report.txt"), "Q1");
    EXPECT_TRUE(dialog().isVisible());
}

// A mapping whose record cannot be committed takes its link along: the user is
// told, and the same name maps at the next try instead of being "in use".
TEST_F(MapDialog, aMappingThatFailsToCommitLeavesItsNameFree) {
    station.loginAlice();
    engine.ShowMountForm();
    // The fault makes the store fail the statement named "BRSetDriveBase2:commit" while the
    // mapping is recorded.
    station.net().store().addFault("BRSetDriveBase2:commit", simnet::Store::StatementFailed);
    fill("\\\\FS1\\DATA:public", "G");
    {
        // The first script lives only in this block, so the second attempt records its own single
        // box.
        ModalScript boxes({"&OK"});
        QTest::mouseClick(widget<QPushButton>("PushButton_Mount"), Qt::LeftButton);
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].caption, "Error");
        EXPECT_EQ(boxes.seen()[0].text, "Cannot perform mount operation. Error:BRSetDriveBase2:");
        EXPECT_FALSE(tvctest::pathExists(home("G")));
        EXPECT_TRUE(station.mappedLinks().empty());
    }
    ModalScript boxes({"&OK"});
    QTest::mouseClick(widget<QPushButton>("PushButton_Mount"), Qt::LeftButton);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Tarvex map directory has been created.");
    EXPECT_EQ(tvctest::readFile(home("G") + "/readme.txt"), "Read me");
}

// FS2 does not answer; the error names it and the focus moves from Close to the remote field.
TEST_F(MapDialog, anUnreachableServerIsNamedAndGetsTheFocus) {
    station.loginAlice();
    engine.ShowMountForm();
    fill("\\\\FS2\\SYS:", "G");
    widget<QPushButton>("PushButton_Close")->setFocus();
    ModalScript boxes({"&OK"});
    map();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].caption, "Error");
    EXPECT_EQ(boxes.seen()[0].text, "Cannot connect to server FS2");
    EXPECT_EQ(dialog().focusWidget(), remote());
    EXPECT_TRUE(station.mappedLinks().empty());
}

// Without any login nothing is mapped and no box appears; the login dialog opens with the server
// from the remote path preselected.
TEST_F(MapDialog, withoutALoginTheLoginDialogComesFirstAndTheMappingFollowsIt) {
    engine.ShowMountForm();
    fill("\\\\FS1\\DATA:public", "G");
    ModalScript boxes({"&OK"});
    map();
    frmLoginImpl* login = dialog().getMountLoginForm();
    EXPECT_TRUE(login->isVisible()) << "the login dialog asks for the server's identity";
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(station.mappedLinks().empty());
    EXPECT_EQ(login->findChild<QComboBox*>("ComboBox_Server")->currentText(), "FS1");

    // The user logs in; the dialog reports the server and the mapping completes by itself.
    station.loginAlice();
    login->hide();
    emit login->onServerLogined("FS1");
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Tarvex map directory has been created.");
    EXPECT_EQ(station.mappedLinks(), std::vector<std::string>{home("G")});
}

// FS2 names ACME as its tree, but ACME's directory does not list it: neither the
// Map button nor the chooser button offers it alice's tree identity; the login
// dialog asks for one instead.
TEST_F(MapDialog, aTreesIdentityGoesOnlyToServersThatTreesDirectoryLists) {
    // FS2 is made treeless but reachable, naming ACME as its tree.
    station.loginAlice();
    station.net().store().exec(
        "UPDATE servers SET tree_id = NULL, claimed_tree = 'ACME', reachable = 1 WHERE name = 'FS2'");
    engine.ShowMountForm();
    struct Case {
        const char* button;
        frmLoginImpl* login;
    };
    // Both buttons are checked, each with the login dialog it opens.
    for (const Case& c : {Case{"PushButton_Mount", dialog().getMountLoginForm()},
                          Case{"PushButton_MoreBrannic", dialog().getSelectLoginForm()}}) {
        SCOPED_TRACE(c.button);
        fill("\\\\FS2\\SYS:", "G");
        // An identity offered to the server would use this up.
        station.net().store().addFault("LoginToFileServer", 0x89DE);
        // An empty script rejects any box and still records it, so an empty seen() means no box
        // appeared.
        ModalScript boxes;
        QTest::mouseClick(widget<QPushButton>(c.button), Qt::LeftButton);
        EXPECT_TRUE(station.net().store().takeFault("LoginToFileServer").has_value()) << "an identity was offered";
        EXPECT_TRUE(c.login->isVisible()) << "the login dialog asks for the server's identity";
        EXPECT_EQ(c.login->findChild<QComboBox*>("ComboBox_Server")->currentText(), "FS2");
        EXPECT_TRUE(boxes.seen().empty());
        c.login->hide();
    }
    EXPECT_TRUE(station.mappedLinks().empty());
}

TEST_F(MapDialog, theNameListOffersFreeLettersTakenLettersAndOtherMappings) {
    station.loginAlice();
    engine.ShowMountForm();
    // fillMapNames is called on every read, so each read reflects the current mappings and
    // folders.
    auto entries = [&] {
        name()->fillMapNames();
        QStringList texts;
        for (int i = 0; i < name()->count(); ++i)
            texts << name()->itemText(i);
        return texts;
    };
    auto letters = [](char from, char to, std::initializer_list<char> skip = {}) {
        QStringList texts;
        for (char c = from; c <= to; ++c) {
            if (std::find(skip.begin(), skip.end(), c) == skip.end())
                texts << QString(QChar(c));
        }
        return texts;
    };
    // With nothing mapped the list is the free letters F to Z, 21 entries.
    EXPECT_EQ(entries(), letters('F', 'Z'));
    EXPECT_EQ(name()->getItemCount(), 21);

    station.mapDirectly(home("G"), "DATA:public");
    station.mapDirectly(places.file("G"), "DATA:sales");
    station.mapDirectly(home("docs"), "DATA:sales");
    station.mapDirectly(home("E"), "DATA:public");
    ::mkdir(home("K").c_str(), 0755);
    ::mkdir(home("m").c_str(), 0755);
    // The other mappings come in the entries' own order: by local path, so E before docs.
    QStringList expected = {"E:  \\\\FS1\\DATA:public", "docs:  \\\\FS1\\DATA:sales", "F", "G:  \\\\FS1\\DATA:public",
                            "G:  \\\\FS1\\DATA:sales"};
    expected << letters('H', 'Z', {'K'});
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(name()->getItemCount(), expected.size());

    // Taken names are painted grey; free ones and the combo box's own entries the ordinary way.
    MapListBox::ItemPainter painter;
    // Reads the text colour the list's painter would give a row: row 3 is a taken G entry, row 2
    // the free F, and the row appended last is not one of the list's own entries.
    auto colourOf = [&](int row) {
        QStyleOptionViewItem option;
        painter.initStyleOption(&option, name()->model()->index(row, 0));
        return option.palette.color(QPalette::Text);
    };
    EXPECT_EQ(colourOf(3), MapListBox::inUseColour());
    EXPECT_NE(colourOf(2), MapListBox::inUseColour());
    qobject_cast<QStandardItemModel*>(name()->model())->appendRow(new QStandardItem("typed"));
    EXPECT_NE(colourOf(name()->count() - 1), MapListBox::inUseColour());
}

TEST_F(MapDialog, choosingFromTheOpenListWithMouseOrKeysFillsTheNameAndATakenEntrysPath) {
    station.loginAlice();
    station.mapDirectly(home("G"), "DATA:public");
    engine.ShowMountForm();
    // The closed list leaves no window active on a display without a window manager.
    auto activate = [&] {
        QApplication::setActiveWindow(&dialog());
        ASSERT_TRUE(dialog().isActiveWindow());
    };
    struct Case {
        bool keys;       // open with F4, walk with Down and choose with Return; otherwise click the arrow and the row
        const char* row; // the entry's text
        QString name, remote;
    };
    // Choosing a taken entry puts its letter in the name and its server path in the remote field;
    // choosing a free letter leaves the remote field as cleared before.
    const std::vector<Case> cases = {
        {false, "G:  \\\\FS1\\DATA:public", "G", "\\\\FS1\\DATA:public"},
        {false, "H", "H", ""},
        {true, "G:  \\\\FS1\\DATA:public", "G", "\\\\FS1\\DATA:public"},
        {true, "J", "J", ""},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.keys ? "keys: " : "mouse: ") + c.row;
        remote()->clear();
        name()->setEditText(QString());
        activate();
        // Clicking the remote field first makes each case bring the focus into the combo box from
        // elsewhere.
        QTest::mouseClick(remote(), Qt::LeftButton); // the focus leaves the combo box
        ASSERT_FALSE(name()->hasFocus());
        QAbstractItemView* list = name()->view();
        if (c.keys) {
            // The focus comes from elsewhere: the line edit is clicked.
            QTest::mouseClick(name()->lineEdit(), Qt::LeftButton, {}, QPoint(3, 3));
            QTest::keyClick(name()->lineEdit(), Qt::Key_F4);
        } else {
            QTest::mouseClick(name(), Qt::LeftButton, {}, QPoint(name()->width() - 4, name()->height() / 2));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); })) << what;
        const int row = name()->findText(QString::fromUtf8(c.row));
        ASSERT_GE(row, 0) << what;
        if (c.keys) {
            // At most count + 1 Down presses, so a row that is never reached fails the ASSERT
            // instead of looping.
            for (int i = 0; i <= name()->count() && list->currentIndex().row() != row; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            ASSERT_EQ(list->currentIndex().row(), row) << what;
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::qWait(QApplication::doubleClickInterval() + 50); // the popup ignores a release right after it opened
            const QModelIndex index = name()->model()->index(row, 0);
            list->scrollTo(index);
            const QPoint at = list->visualRect(index).center();
            QTest::mouseMove(list->viewport(), at);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); })) << what;
        QApplication::processEvents();
        EXPECT_EQ(name()->currentText(), QString(c.name)) << what;
        EXPECT_EQ(remote()->text(), c.remote) << what;
    }

    // Focus that comes from elsewhere still refreshes the list.
    station.mapDirectly(home("H"), "DATA:sales");
    activate();
    QTest::mouseClick(remote(), Qt::LeftButton);
    ASSERT_FALSE(name()->hasFocus());
    QTest::mouseClick(name()->lineEdit(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(name()->hasFocus());
    EXPECT_GE(name()->findText("H:  \\\\FS1\\DATA:sales"), 0);
}

// A name typed for a taken entry is only a name: the remote path the user typed
// stays, whether the focus leaves for the Map button or Alt+M maps at once.
TEST_F(MapDialog, aTypedNameOfATakenEntryKeepsTheTypedRemotePath) {
    station.loginAlice();
    struct Case {
        const char* name;
        std::deque<std::string> answers;
        std::vector<std::string> boxes; // the texts the user sees, in turn
        const char* link;               // the link that maps the typed path afterwards; null: none
    };
    // The remote path given as "DATA:home/alice" is reported with a backslash, as the question
    // text shows.
    const std::string question =
        "H: is already connected to \\\\FS1\\DATA:home\\alice.\nDo you want to connect H: to DATA:public instead?";
    const std::string created = "Tarvex map directory has been created.";
    // "H" names the taken link and is asked about, "h" is a separate free link mapped without a
    // question, and "H:" is refused; in no case does the taken entry's path replace the typed one.
    const std::vector<Case> cases = {
        {"H", {"&Yes", "&OK"}, {question, created}, "H"},
        {"h", {"&OK"}, {created}, "h"},
        {"H:", {"&OK"}, {"Map Name is not defined"}, nullptr},
    };
    for (const bool altM : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + (altM ? " with Alt+M" : " with a click on Map");
            // Every mapping is removed and home/H mapped again, so each case starts from the same
            // single taken entry.
            for (const absMntEntry& entry : engine.getkrnMountEngine()->getMounts())
                engine.getkrnMountEngine()->Unmount(entry.getLocalPath());
            station.mapDirectly(home("H"), "DATA:home/alice");
            engine.ShowMountForm();
            QApplication::setActiveWindow(&dialog());
            ASSERT_TRUE(dialog().isActiveWindow()) << what;

            QTest::mouseClick(remote(), Qt::LeftButton);
            QTest::keyClicks(remote(), "\\\\FS1\\DATA:public");
            QTest::mouseClick(name()->lineEdit(), Qt::LeftButton, {}, QPoint(3, 3));
            ASSERT_TRUE(name()->hasFocus()) << what;
            QTest::keyClicks(name()->lineEdit(), c.name);
            ModalScript boxes(c.answers);
            if (altM)
                QTest::keyClick(name()->lineEdit(), Qt::Key_M, Qt::AltModifier);
            else
                QTest::mouseClick(widget<QPushButton>("PushButton_Mount"), Qt::LeftButton);
            // Alt+M presses the button for a moment before it clicks; every case ends in a box.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen().empty(); })) << what;

            std::vector<std::string> seen;
            for (const tvctest::SeenDialog& box : boxes.seen())
                seen.push_back(box.text.toStdString());
            EXPECT_EQ(seen, c.boxes) << what;
            if (c.link != nullptr) {
                EXPECT_EQ(mappedDir(home(c.link)), "\\\\FS1\\DATA:public") << what;
            } else {
                EXPECT_EQ(remote()->text(), QString("\\\\FS1\\DATA:public")) << what;
                EXPECT_EQ(name()->currentText(), QString(c.name)) << what;
            }
            // The original home/H mapping must survive every case except the one that replaced it.
            if (c.link == nullptr || std::string(c.link) != "H") {
                EXPECT_EQ(mappedDir(home("H")), "\\\\FS1\\DATA:home\\alice") << what;
            }
        }
    }

    // Walking the closed list with the arrow keys is a choice: the taken entry still fills the path.
    engine.ShowMountForm();
    QApplication::setActiveWindow(&dialog());
    QTest::mouseClick(remote(), Qt::LeftButton);
    QTest::keyClicks(remote(), "\\\\FS1\\DATA:public");
    QTest::mouseClick(name()->lineEdit(), Qt::LeftButton, {}, QPoint(3, 3));
    const int taken = name()->findText("H:  \\\\FS1\\DATA:home\\alice");
    ASSERT_GE(taken, 0);
    // Bounded like the open-list walk: at most count + 1 presses before the checks fail.
    for (int i = 0; i <= name()->count() && name()->currentIndex() != taken; ++i)
        QTest::keyClick(name()->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(name()->currentText(), "H");
    EXPECT_EQ(remote()->text(), QString("\\\\FS1\\DATA:home\\alice"));
}

TEST_F(MapDialog, theFirstNetworkDriveBoundsTheLetters) {
    struct Case {
        const char* first;
        QStringList letters;
    };
    // The configured first drive bounds the free letters: "z" leaves only Z, "x" leaves X, Y and
    // Z, and "~" leaves none; each case rewrites the file before the list is filled.
    const std::vector<Case> cases = {{"z", {"Z"}}, {"~", {}}, {"x", {"X", "Y", "Z"}}};
    station.mapDirectly(home("data"), "DATA:public");
    for (const Case& c : cases) {
        tvctest::writeFile(station.net().path("/etc/opt/tarvex/tvc") + "/map.conf",
                           std::string("First_Network_Drive=") + c.first + "\n");
        engine.ShowMountForm();
        name()->fillMapNames();
        QStringList texts;
        for (int i = 0; i < name()->count(); ++i)
            texts << name()->itemText(i);
        EXPECT_EQ(texts, QStringList{"data:  \\\\FS1\\DATA:public"} + c.letters) << c.first;
    }
}

TEST_F(MapDialog, theChoosersAnswerBecomesTheServerPath) {
    engine.ShowMountForm();
    struct Case {
        std::string server, path;
        QString remote;
    };
    // The chooser's answer becomes "\\server\" plus the path with each "/" turned into "\", a
    // trailing one included, so "SYS:apps/x" on SRV gives "\\SRV\SYS:apps\x".
    const std::vector<Case> cases = {
        {"SRV", "SYS:apps/x", "\\\\SRV\\SYS:apps\\x"},
        {"SRV", "SYS:", "\\\\SRV\\SYS:"},
        {"FS1", "DATA:public/", "\\\\FS1\\DATA:public\\"},
    };
    for (const Case& c : cases) {
        widget<QPushButton>("PushButton_Close")->setFocus();
        dialog().onMountPathSelected(c.server, c.path);
        EXPECT_EQ(remote()->text(), c.remote);
        EXPECT_EQ(dialog().focusWidget(), remote());
        // Parsing the field back must give the same server name, so the built text is a
        // well-formed server path.
        const absBRPath parsed(remote()->text().toStdString());
        EXPECT_EQ(parsed.getServerName(), c.server);
    }
}

// The network checks every mapping as a server does: alice, who holds no right
// on bob's home, is refused it and the dialog says so; her own home maps.
TEST(MapDialogRights, aDirectoryTheUserMayNotSeeIsRefusedAndTheDialogSaysSo) {
    // Runs on the sample network with its own HOME and login, outside the fixture, so the server
    // ACME-FS1 and the password differ from the fixture's network.
    tvctest::SimNet net(tvctest::SimNet::sampleDescription());
    tvctest::TempDir home;
    tvctest::ScopedEnv homeEnv("HOME", home.path().c_str());
    absLoginObject alice;
    alice.setUserName("alice");
    alice.setContext("Sales.Acme");
    alice.setPassword("alice123");
    alice.setTree("ACME");
    krnLoginEngine().doLoginOperation(&alice);
    guiMountEngine engine;
    engine.ShowMountForm();
    frmMountImpl& dialog = *engine.getMountForm();
    auto mapAs = [&](const char* remoteText, const char* name) {
        auto* remote = dialog.findChild<QLineEdit*>("LineEdit_Remote");
        remote->clear();
        QTest::keyClicks(remote, remoteText);
        auto* names = dialog.findChild<MapComboBox*>("ComboBox_MapName");
        names->lineEdit()->clear();
        QTest::keyClicks(names->lineEdit(), name);
        QTest::mouseClick(dialog.findChild<QPushButton*>("PushButton_Mount"), Qt::LeftButton);
    };

    {
        // The refused mapping reports only the generic error text, creates no link and keeps the
        // dialog open; this script ends with the block so the second attempt is counted alone.
        ModalScript boxes({"&OK"});
        mapAs("\\\\ACME-FS1\\USERS:home/bob", "B");
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].caption, "Error");
        EXPECT_EQ(boxes.seen()[0].text, "Cannot perform mount operation. Error:BRSetDriveBase2:");
        EXPECT_FALSE(tvctest::pathExists(home.file("B")));
        EXPECT_TRUE(dialog.isVisible());
    }
    ModalScript boxes({"&OK"});
    // The same link name B is then free for the user's own home, whose file content proves the
    // mapping reaches it.
    mapAs("\\\\ACME-FS1\\USERS:home/alice", "B");
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Tarvex map directory has been created.");
    EXPECT_EQ(tvctest::readFile(home.file("B") + "/notes.txt"), "Call the Globex buyer on Monday.\n");
}

} // namespace
