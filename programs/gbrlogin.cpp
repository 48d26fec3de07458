// gbrlogin: the login dialog as a program of its own. The command line presets
// and locks fields of the dialog; with -x/--anotherapp the program also tells
// the program that started it, on standard output, whether the user is logged
// in, and does not show the dialog when that is so already.
#include "AuthorsVisitor.h"
#include "BCP.h"
#include "InitUbiq.h"
#include "absTree.h"
#include "absTreeList.h"
#include "bcpException.h"
#include "frmLoginImpl.h"
#include "guiLoginEngine.h"
#include "krnConnectionEngine.h"
#include "krnOptionsEngine.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"
#include "tvcConventions.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"

#include <QCoreApplication>

#include <tclap/CmdLine.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// OpenConnByName's name format, open state and transport.
constexpr std::uint32_t NameFormat = 0x8000;
constexpr std::uint32_t OpenState = 8;
constexpr std::uint32_t Transport = 0x8000;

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

void reportLoggedIn(const std::string& server, const std::string& tree) {
    report("\n[X]Login Ok");
    report("\n[X]" + server);
    report("\n[X]" + tree + "\n");
}

// Whether a login is still needed for the server, or else the tree; a login
// found is reported on standard output. With a dialog, a server that is not
// logged in yet puts its own tree into the dialog.
bool CheckLoggedIn(frmLoginImpl* dialog, const std::string& tree, const std::string& server) {
    if (!server.empty()) {
        BCP::bcpConnection2 connection(0, 0);
        connection.OpenConnByName(server, NameFormat, OpenState, Transport);
        const BCP::bcpConnectionInfo info = BCP::bcpConnectionRef(connection.getConnRef()).getAllInfo();
        const int state = static_cast<int>(info.getAuthentificationState());
        if (!info.isZombie() && (state == 1 || state == 2)) {
            reportLoggedIn(info.getServerName(), info.getTreeName());
            connection.Close();
            return false;
        }
        if (state != 2) {
            const std::string serverTree = ConvertToUpper(info.getTreeName());
            krnConnectionEngine engine;
            for (const absTree& loggedTree : engine.getConnectedTrees()) {
                if (ConvertToUpper(loggedTree.getTreeName()) != serverTree)
                    continue;
                try {
                    connection.LoginToFileServer(loggedTree.getLoggedName(), std::string());
                    reportLoggedIn(info.getServerName(), info.getTreeName());
                    connection.Close();
                    return false;
                } catch (const bcpException& e) {
                    tvcTraceException(e);
                }
                break;
            }
        }
        if (dialog != nullptr)
            dialog->setLoginOption("t", connection.getTree());
        connection.Close();
        // The caller asked about this server: a login to some tree is no
        // answer for a server that is not authenticated.
        return true;
    }
    if (tree.empty())
        return true;

    krnConnectionEngine engine;
    const absTree wanted(tree);
    for (const absTree& loggedTree : engine.getConnectedTrees()) {
        if (loggedTree == wanted) {
            reportLoggedIn(std::string(), tree);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    tvcConfigureTrace("gbrlogin.ini");
    int result = 0;
    try {
        TCLAP::CmdLine commandLine("TVC Tarvex Login", ' ', "3.0.0");
        // Argument errors are reported below, in the system's own words.
        commandLine.setExceptionHandling(false);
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
        Value profileScript("P", "profilescript", tvcTrUtf8("Profile Script"), false, "", &profileScriptName,
                            commandLine);
        Value loginScript("L", "loginscript", tvcTrUtf8("Login Script"), false, "", &loginScriptName, commandLine);
        Switch runOn("r", "runon", tvcTrUtf8("Run Scripts ON"), commandLine, false);
        Switch runOff("R", "runoff", tvcTrUtf8("Run Scripts OFF"), commandLine, false);
        Switch closeOn("a", "closeon", tvcTrUtf8("Close automatically ON"), commandLine, false);
        Switch closeOff("A", "closeoff", tvcTrUtf8("Close automatically OFF"), commandLine, false);
        Switch displayOn("d", "displayon", tvcTrUtf8("Display results window ON"), commandLine, false);
        Switch displayOff("D", "displayoff", tvcTrUtf8("Display results window OFF"), commandLine, false);
        Switch passEnvironment("", "passenv", tvcTrUtf8("Pass password via environment variable"), commandLine,
                               false);
        Switch automatic("", "auto", tvcTrUtf8("Automatically login"), commandLine, false);
        Switch anotherApplication("x", "anotherapp", tvcTrUtf8("Running from another application indicator"),
                                  commandLine, false);
        AuthorsVisitor authors(&commandLine);
        Switch author("", "author", tvcTrUtf8("Show author information"), commandLine, false, &authors);
        Switch noHistory("H", "history", tvcTrUtf8("Do not store login information into history"), commandLine,
                         false);
        commandLine.parse(argc, argv);

        qtTVCApplication2 program;
        // Whether standard output has said how the login went; with -x the
        // caller gets an answer whatever happens.
        bool answered = false;
        try {
            program.Initialize(argc, argv);
            BCP::InitUbiq ubiq;
            std::string treeText;
            std::string serverText;
            std::string userText;
            std::string contextText;
            guiLoginEngine loginEngine;
            krnOptionsEngine optionsEngine;
            loginEngine.setkrnOptionsEngine(&optionsEngine);
            frmLoginImpl* dialog = loginEngine.getfrmLoginImpl();

            if (tree.isSet()) {
                treeText = ConvertToUpper(tree.getValue());
                dialog->setLoginOption("t", treeText);
            }
            if (server.isSet()) {
                serverText = server.getValue();
                dialog->setLoginOption("s", serverText);
            }
            if (user.isSet()) {
                userText = user.getValue();
                dialog->setLoginOption("u", userText);
            }
            if (context.isSet()) {
                contextText = context.getValue();
                dialog->setLoginOption("c", contextText);
            }
            const std::pair<Value*, const char*> values[] = {
                {&var2, "2"}, {&var3, "3"}, {&var4, "4"}, {&var5, "5"}, {&profileScript, "P"}, {&loginScript, "L"}};
            if (clearConnections.isSet())
                dialog->setLoginOption("cc", "");
            for (const auto& [option, key] : values)
                if (option->isSet())
                    dialog->setLoginOption(key, option->getValue());
            const std::pair<Switch*, const char*> switches[] = {
                {&runOn, "rs"},   {&runOff, "nrs"},       {&closeOn, "ca"}, {&closeOff, "nca"},
                {&displayOn, "dw"}, {&displayOff, "ndw"}, {&passEnvironment, "pe"}, {&automatic, "au"}};
            for (const auto& [option, key] : switches)
                if (option->isSet())
                    dialog->setLoginOption(key, "");
            if (noHistory.isSet())
                dialog->setSaveHistory(false);

            bool loginNeeded = true;
            if (anotherApplication.isSet()) {
                dialog->setLoginOption("rd", "");
                dialog->setSaveHistory(false);
                loginNeeded = CheckLoggedIn(dialog, treeText, serverText);
                answered = !loginNeeded;
            }
            program.setMainWidget(loginEngine.getfrmLoginImpl());
            // After a login the dialog is hidden before it closes; the program ends all the same.
            QObject::connect(dialog, &frmLoginImpl::dialogClosed, QCoreApplication::instance(),
                             &QCoreApplication::quit, Qt::QueuedConnection);
            if (loginNeeded) {
                result = program.Run(true);
                if (anotherApplication.isSet()) {
                    if (CheckLoggedIn(nullptr, treeText, serverText))
                        report("\n[X]Login Canceled\n");
                    answered = true;
                }
            }
        } catch (const bcpException& e) {
            program.ProcessException(e);
        }
        if (anotherApplication.isSet() && !answered)
            report("\n[X]Login Canceled\n");
    } catch (const TCLAP::ArgException& e) {
        std::cerr << tvcTrUtf8("error: ") << e.error() << tvcTrUtf8(" for arg ") << e.argId() << std::endl;
    } catch (const TCLAP::ExitException&) {
        // Help and version were written; nothing else runs.
    }
    return result;
}
