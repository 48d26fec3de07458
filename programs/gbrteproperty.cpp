// gbrteproperty: the property dialog of one network file, directory or volume
// as a program of its own. It makes sure the user is authenticated to the
// server, starting the login program when needed, and shows the dialog until
// it closes.
#include "frmBREPropertyImpl.h"
#include "guiLogin.h"
#include "guiTEPropertyEngine.h"
#include "krnTEPropertyEngine.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"
#include "tvcStandAloneProgram.h"
#include "tvcTr.h"
#include "vkMessageBox.h"

#include <tclap/CmdLine.h>

#include <string>

namespace {

// The server's answer when the user may not look at the entry at all.
constexpr int NoRightsToView = 0x89A8;

void runPropertyDialog(qtTVCApplication2& program, int& result, const std::string& server,
                       const std::string& directory) {
    guiTEPropertyEngine engine;
    guiLogin login;
    if (login.loginToServer(server) != ILogin::Authenticated)
        return; // a refused or cancelled login ends the program quietly

    krnTEPropertyEngine* krn = engine.getkrnTEPropertyEngine();
    krn->setLogin(&login);
    // The path is checked before a connection is opened for it.
    krn->setEntryPath(directory);
    krn->setServerName(server);

    frmBREPropertyImpl* dialog = engine.getPropertyForm();
    dialog->resetTreeView();
    dialog->refreshPropertyForm();
    program.setMainWidget(dialog);
    result = program.Run(true);
}

} // namespace

int main(int argc, char** argv) {
    tvcConfigureTrace("gbrteproperty.ini");
    TCLAP::CmdLine commandLine("Tarvex Entry Property", ' ', "3.0.0");
    TCLAP::ValueArg<std::string> server("s", "server", tvcTrUtf8("Server name"), true, "", "server", commandLine);
    TCLAP::ValueArg<std::string> directory("d", "directory", tvcTrUtf8("Directory name"), true, "", "directory",
                                           commandLine);
    tvcAuthorSwitch author(commandLine);
    return tvcRunStandAlone(
        commandLine, argc, argv,
        [&](qtTVCApplication2& program, int& result) {
            runPropertyDialog(program, result, server.getValue(), directory.getValue());
        },
        [](const bcpException& e) {
            if (e.getCode() != NoRightsToView)
                return false;
            vkMessageBox::inform(nullptr, QMessageBox::Warning, tvcTr("Tarvex  Message"),
                                 tvcTr("Unable to view file or directory information.\nYou might not have "
                                       "sufficient rights."));
            return true;
        });
}
