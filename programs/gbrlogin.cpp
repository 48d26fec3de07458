// gbrlogin: the login dialog as a program of its own. The command line presets
// and locks fields of the dialog; with -x/--anotherapp the program also tells
// the program that started it, on standard output, whether the user is logged
// in, and does not show the dialog when that is so already.
#include "frmLoginImpl.h"
#include "guiLoginEngine.h"
#include "krnConnectionEngine.h"
#include "krnOptionsEngine.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"
#include "tvcStandAloneProgram.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"

#include <QCoreApplication>

#include <tclap/CmdLine.h>

#include <cstdio>
#include <string>

namespace {

// Refuses a name the stored lists could not keep whole (krnOptionsEngine::isListableName).
class ListableName : public TCLAP::Constraint<std::string> {
public:
    explicit ListableName(std::string typeDescription) : m_typeDescription(std::move(typeDescription)) {}
    std::string description() const override { return tvcTrUtf8("a name without \";\""); }
    std::string shortID() const override { return m_typeDescription; }
    bool check(const std::string& value) const override { return krnOptionsEngine::isListableName(value); }

private:
    std::string m_typeDescription;
};

void report(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Whether a login is still needed for the server, or else the tree; a login
// found is reported on standard output.
bool loginNeeded(const std::string& tree, const std::string& server, std::string* serverTree = nullptr) {
    const krnConnectionEngine::LoginCheck check = krnConnectionEngine().checkExistingLogin(tree, server);
    if (check.isLoggedIn()) {
        report("\n[X]Login Ok");
        report("\n[X]" + check.server);
        report("\n[X]" + check.tree + "\n");
        return false;
    }
    if (serverTree != nullptr)
        *serverTree = check.serverTree;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // A password handed over for --passenv leaves the environment before anything
    // runs: the program object and the toolkit start programs of their own (the
    // desktop's font query, a session bus looked for) long before the dialog is
    // shown. It stays in this process only, and reaches the dialog directly.
    std::string environmentPassword;
    const bool passwordHandedOver = TakeSecretFromEnvironment("BRPassword", environmentPassword);
    tvcConfigureTrace("gbrlogin.ini");
    TCLAP::CmdLine commandLine("TVC Tarvex Login", ' ', "3.0.0");
    using Value = TCLAP::ValueArg<std::string>;
    using Switch = TCLAP::SwitchArg;
    ListableName treeName("tree"), serverName("server"), contextName("context");
    ListableName profileScriptName("profilescript"), loginScriptName("loginscript");
    Value tree("t", "tree", tvcTrUtf8("Tree name"), false, "", &treeName, commandLine);
    Value server("s", "server", tvcTrUtf8("Server name"), false, "", &serverName, commandLine);
    Value user("u", "user", tvcTrUtf8("User name"), false, "", "name", commandLine);
    Value context("c", "context", tvcTrUtf8("Context"), false, "", &contextName, commandLine);
    Switch clearConnections("", "clearconn", tvcTrUtf8("Clear Connections"), commandLine, false);
    Value var2("2", "var2", tvcTrUtf8("Variable 2"), false, "", "value", commandLine);
    Value var3("3", "var3", tvcTrUtf8("Variable 3"), false, "", "value", commandLine);
    Value var4("4", "var4", tvcTrUtf8("Variable 4"), false, "", "value", commandLine);
    Value var5("5", "var5", tvcTrUtf8("Variable 5"), false, "", "value", commandLine);
    Value profileScript("P", "profilescript", tvcTrUtf8("Profile Script"), false, "", &profileScriptName, commandLine);
    Value loginScript("L", "loginscript", tvcTrUtf8("Login Script"), false, "", &loginScriptName, commandLine);
    Switch runOn("r", "runon", tvcTrUtf8("Run Scripts ON"), commandLine, false);
    Switch runOff("R", "runoff", tvcTrUtf8("Run Scripts OFF"), commandLine, false);
    Switch closeOn("a", "closeon", tvcTrUtf8("Close automatically ON"), commandLine, false);
    Switch closeOff("A", "closeoff", tvcTrUtf8("Close automatically OFF"), commandLine, false);
    Switch displayOn("d", "displayon", tvcTrUtf8("Display results window ON"), commandLine, false);
    Switch displayOff("D", "displayoff", tvcTrUtf8("Display results window OFF"), commandLine, false);
    Switch passEnvironment("", "passenv", tvcTrUtf8("Pass password via environment variable"), commandLine, false);
    Switch automatic("", "auto", tvcTrUtf8("Automatically login"), commandLine, false);
    Switch anotherApplication("x", "anotherapp", tvcTrUtf8("Running from another application indicator"), commandLine,
                              false);
    tvcAuthorSwitch author(commandLine);
    Switch noHistory("H", "history", tvcTrUtf8("Do not store login information into history"), commandLine, false);

    // Whether standard output has said how the login went; with -x the caller
    // gets an answer whatever happens.
    bool answered = false;
    tvcStandAloneOptions options;
    options.finished = [&] {
        if (anotherApplication.isSet() && !answered)
            report("\n[X]Login Canceled\n");
    };
    const auto body = [&](qtTVCApplication2& program, int& result) {
        guiLoginEngine loginEngine;
        krnOptionsEngine optionsEngine;
        loginEngine.setkrnOptionsEngine(&optionsEngine);
        frmLoginImpl* dialog = loginEngine.getfrmLoginImpl();

        // -t hands the tree over in capitals.
        const std::string treeText = tree.isSet() ? ConvertToUpper(tree.getValue()) : std::string();
        const std::string serverText = server.isSet() ? server.getValue() : std::string();
        const std::pair<Value*, const char*> names[] = {{&tree, "t"}, {&server, "s"}, {&user, "u"}, {&context, "c"}};
        for (const auto& [option, key] : names)
            if (option->isSet())
                dialog->setLoginOption(key, option == &tree ? treeText : option->getValue());
        if (clearConnections.isSet())
            dialog->setLoginOption("cc", "");
        const std::pair<Value*, const char*> values[] = {{&var2, "2"}, {&var3, "3"},          {&var4, "4"},
                                                         {&var5, "5"}, {&profileScript, "P"}, {&loginScript, "L"}};
        for (const auto& [option, key] : values)
            if (option->isSet())
                dialog->setLoginOption(key, option->getValue());
        const std::pair<Switch*, const char*> switches[] = {
            {&runOn, "rs"},     {&runOff, "nrs"},     {&closeOn, "ca"},         {&closeOff, "nca"},
            {&displayOn, "dw"}, {&displayOff, "ndw"}, {&passEnvironment, "pe"}, {&automatic, "au"}};
        for (const auto& [option, key] : switches)
            if (option->isSet())
                dialog->setLoginOption(key, "");
        if (noHistory.isSet())
            dialog->setSaveHistory(false);
        if (passEnvironment.isSet() && passwordHandedOver)
            dialog->setPasswordFromEnvironment(environmentPassword);
        ZeroString(environmentPassword);

        bool needed = true;
        if (anotherApplication.isSet()) {
            dialog->setLoginOption("rd", "");
            dialog->setSaveHistory(false);
            std::string serverTree;
            needed = loginNeeded(treeText, serverText, &serverTree);
            // A server not logged in to yet takes the login to its own tree.
            if (needed && !serverText.empty())
                dialog->setLoginOption("t", serverTree);
            answered = !needed;
        }
        program.setMainWidget(dialog);
        // After a login the dialog is hidden before it closes; the program ends all the same.
        QObject::connect(dialog, &frmLoginImpl::dialogClosed, QCoreApplication::instance(), &QCoreApplication::quit,
                         Qt::QueuedConnection);
        if (!needed)
            return;
        result = program.Run(true);
        if (anotherApplication.isSet()) {
            if (loginNeeded(treeText, serverText))
                report("\n[X]Login Canceled\n");
            answered = true;
        }
    };
    const int status = tvcRunStandAlone(commandLine, argc, argv, body, options);
    ZeroString(environmentPassword);
    return status;
}
