// Long names in the login dialogs on the X server of xvfb-run (a 1280 x 1024 screen):
// a user in a context of 187 to 252 characters, whose name alone is wider than the
// screen, and a long user name there. Change Password and the login-script editor
// stay on the screen with all their buttons, and show the name shortened in the
// middle with the whole name in the label's tool tip.
#include "absLoginObject.h"
#include "absTreeList.h"
#include "frmChangePassImpl.h"
#include "frmScriptEditImpl.h"
#include "guiLoginEngine.h"
#include "krnConnectionEngine.h"
#include "krnLoginEngine.h"
#include "krnOptionsEngine.h"
#include "returnKey.h"
#include "simnetFixture.h"
#include "tvcNameLabel.h"
#include "tvcScreenshot.h"
#include "tvcToolTip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <string>

namespace {

// `parts` names of `length` characters each, without spaces, under Acme.
std::string longContext(int parts, std::size_t length) {
    const std::string stem = "Regional_accounting_and_controlling_department_of_the_north_";
    std::string context;
    for (int part = 0; part < parts; ++part) {
        std::string name = stem + std::to_string(part);
        while (name.size() < length)
            name += stem;
        name.resize(length - 1);
        context += name + static_cast<char>('A' + part) + ".";
    }
    return context + "Acme";
}

// The shortest and the longest context that take the whole screen's width in a plain label.
const std::string kContext187 = longContext(3, 60);
const std::string kContext252 = longContext(4, 61);
const std::string kUser = "alexandra_catherine_montgomery_of_the_northern_region_accounting";

// The user in a context (each container of the context, then the user with its own login script)
// and a server of the tree.
std::string networkDescription(const std::string& context, const std::string& user) {
    std::string objects = R"({ "name": "Acme", "class": "Organization" })";
    std::string container = "Acme";
    const std::string parts = context.substr(0, context.size() - std::string(".Acme").size());
    for (std::size_t end = parts.size(); end != std::string::npos;) {
        const std::size_t dot = end == 0 ? std::string::npos : parts.rfind('.', end - 1);
        const std::size_t start = dot == std::string::npos ? 0 : dot + 1;
        container = parts.substr(start, end - start) + "." + container;
        objects += R"(, { "name": ")" + container + R"(", "class": "Organizational Unit" })";
        end = dot;
    }
    const std::string full = user + "." + context;
    objects += R"(, { "name": ")" + full + R"(", "class": "User", "password": "long-pw",
        "login_script": "WRITE \"Hello\"\n",
        "attribute_rights": [ { "trustee": ")" +
               full + R"(", "attribute": "Login Script", "rights": "RW" } ] })";
    return R"({ "crypt_cost": 1, "trees": [ { "name": "ACME", "objects": [ )" + objects + R"( ] } ],
        "servers": [ { "name": "FS1", "tree": "ACME", "context": "Acme", "volumes": [ { "name": "SYS", "number": 0 } ] } ] })";
}

// The user logged in to the tree, with a home folder of the test's own.
class LongContextStation {
public:
    LongContextStation(const std::string& context, const std::string& user)
        : m_net(networkDescription(context, user)), m_homeEnv("HOME", m_home.path().c_str()) {
        absLoginObject object;
        object.setUserName(user);
        object.setContext(context);
        object.setPassword("long-pw");
        object.setTree("ACME");
        krnLoginEngine().doLoginOperation(&object);
    }

private:
    tvctest::SimNet m_net;
    tvctest::TempDir m_home;
    tvctest::ScopedEnv m_homeEnv;
};

// The window lies on the screen with every button, and the label shows the name
// shortened there and whole in its tool tip when the pointer rests on it.
void checkWindow(QWidget& window, const char* labelName, const std::string& name, const char* shot) {
    SCOPED_TRACE(shot);
    tvctest::captureWindow(window, TVC_SCREENSHOT_DIR, shot, 8);
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << "the window is " << window.frameGeometry().width() << " x " << window.frameGeometry().height();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                << button->objectName().toStdString() << " leaves the screen";
        }
    }

    auto* label = window.findChild<QLabel*>(QString::fromLatin1(labelName));
    ASSERT_NE(label, nullptr) << labelName;
    EXPECT_EQ(label->text().toStdString(), name);
    EXPECT_TRUE(screen.contains(QRect(label->mapToGlobal(QPoint(0, 0)), label->size())));
    const auto* nameLabel = qobject_cast<tvcNameLabel*>(label);
    ASSERT_NE(nameLabel, nullptr) << labelName << " cannot shorten the name";
    EXPECT_NE(nameLabel->shownText(), nameLabel->text()) << "a name wider than the screen is shown whole";
    EXPECT_LE(label->fontMetrics().horizontalAdvance(nameLabel->shownText()), label->width());

    ASSERT_TRUE(tvctest::activate(window));
    EXPECT_EQ(tvctest::hoverToolTip(label, label->rect().center()).toStdString(), name);
    QToolTip::hideText();
}

class LongNamesInLoginDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
    }
};

TEST_F(LongNamesInLoginDialogs, changePasswordStaysOnTheScreenWithTheContextInItsToolTip) {
    for (const std::string& context : {kContext187, kContext252}) {
        SCOPED_TRACE(context.size());
        LongContextStation station(context, "alice");
        krnOptionsEngine options;
        guiLoginEngine engine;
        engine.setkrnOptionsEngine(&options);
        frmChangePassImpl* form = engine.getfrmChangePassImpl();
        form->setTree(krnConnectionEngine().getConnectedTrees().front());
        engine.showChangePassForm();
        checkWindow(*form, "TextLabel_ContextValue", context,
                    context.size() == 187 ? "change-password-context-187" : "change-password-context-252");
        form->hide();
    }
}

TEST_F(LongNamesInLoginDialogs, theScriptEditorStaysOnTheScreenWithTheUserInItsToolTip) {
    LongContextStation station(kContext252, kUser);
    frmScriptEditImpl editor;
    editor.setTreeName("ACME");
    editor.show();
    ASSERT_TRUE(editor.isVisible());
    checkWindow(editor, "textLabel_User", kUser + "." + kContext252, "script-editor-long-user");
}

} // namespace
