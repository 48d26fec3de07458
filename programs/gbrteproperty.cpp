// gbrteproperty: the property dialog of one network file, directory or volume
// as a program of its own. It makes sure the user is authenticated to the
// server, starting the login program when needed, and shows the dialog until
// it closes.
#include "AuthorsVisitor.h"
#include "InitUbiq.h"
#include "frmBREPropertyImpl.h"
#include "guiLogin.h"
#include "guiTEPropertyEngine.h"
#include "krnTEPropertyEngine.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"
#include "tvcTr.h"
#include "vkMessageBox.h"

#include <tclap/CmdLine.h>

#include <cstdio>
#include <string>

namespace {

// The server's answer when the user may not look at the entry at all.
constexpr int NoRightsToView = 0x89A8;

int runPropertyDialog(qtTVCApplication2& program, const std::string& server, const std::string& directory) {
    BCP::InitUbiq ubiq;
    guiTEPropertyEngine engine;
    guiLogin login;
    if (login.loginToServer(server) != ILogin::Authenticated)
        return 0; // a refused or cancelled login ends the program quietly

    krnTEPropertyEngine* krn = engine.getkrnTEPropertyEngine();
    krn->setLogin(&login);
    // The path is checked before a connection is opened for it.
    krn->setEntryPath(directory);
    krn->setServerName(server);

    frmBREPropertyImpl* dialog = engine.getPropertyForm();
    dialog->resetTreeView();
    dialog->refreshPropertyForm();
    program.setMainWidget(dialog);
    return program.Run(true);
}

} // namespace

int main(int argc, char** argv) {
    tvcConfigureTrace("gbrteproperty.ini");
    int result = 0;
    try {
        TCLAP::CmdLine commandLine("Tarvex Entry Property", ' ', "3.0.0");
        commandLine.setExceptionHandling(false);
        TCLAP::ValueArg<std::string> server("s", "server", tvcTrUtf8("Server name"), true, "", "server", commandLine);
        TCLAP::ValueArg<std::string> directory("d", "directory", tvcTrUtf8("Directory name"), true, "", "directory",
                                               commandLine);
        AuthorsVisitor authors(&commandLine);
        TCLAP::SwitchArg author("", "author", tvcTrUtf8("Show author information"), commandLine, false, &authors);
        commandLine.parse(argc, argv);

        const std::string directoryText = directory.getValue();
        const std::string serverText = server.getValue();
        qtTVCApplication2 program;
        try {
            program.Initialize(argc, argv);
            result = runPropertyDialog(program, serverText, directoryText);
        } catch (const bcpException& e) {
            if (e.getCode() == NoRightsToView)
                vkMessageBox::inform(nullptr, QMessageBox::Warning, tvcTr("Tarvex  Message"),
                                     tvcTr("Unable to view file or directory information.\nYou might not have "
                                           "sufficient rights."));
            else
                program.ProcessException(e);
        }
    } catch (const TCLAP::ArgException& e) {
        std::fprintf(stderr, "%s%s%s%s\n", tvcTrUtf8("error: ").c_str(), e.error().c_str(),
                     tvcTrUtf8(" for arg ").c_str(), e.argId().c_str());
        return 0;
    } catch (const TCLAP::ExitException& e) {
        // The parser's own help and version output.
        return e.getExitStatus();
    }
    return result;
}
