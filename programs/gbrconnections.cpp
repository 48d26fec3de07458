// gbrconnections: the connections dialog as a program of its own. It lists the
// workstation's tree logins and server connections and detaches the one the
// user picks, until the dialog is closed.
#include "frmAllConnections.h"
#include "guiLoginEngine.h"
#include "krnOptionsEngine.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"
#include "tvcStandAloneProgram.h"

#include <tclap/CmdLine.h>

int main(int argc, char** argv) {
    tvcConfigureTrace("gbrconnections.ini");
    TCLAP::CmdLine commandLine("TVC GUI CONNECTIONS", ' ', "3.0.0");
    tvcAuthorSwitch author(commandLine);
    return tvcRunStandAlone(commandLine, argc, argv, [](qtTVCApplication2& program, int& result) {
        guiLoginEngine loginEngine;
        krnOptionsEngine optionsEngine;
        loginEngine.setkrnOptionsEngine(&optionsEngine);
        // The program's own dialog, not the one the login engine keeps.
        frmAllConnections dialog(&loginEngine);
        program.setMainWidget(&dialog);
        result = program.Run(true);
    });
}
