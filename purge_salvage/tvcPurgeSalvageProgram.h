#pragma once

#include "guiConfirm.h"
#include "guiLogin.h"
#include "krnPurgeSalvageEngine.h"
#include "krnPurgeSalvageThread.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"
#include "tvcStandAloneProgram.h"
#include "tvcTr.h"

#include <tclap/CmdLine.h>

#include <string>

// The entry point shared by the purge and the salvage program: one server
// directory from the command line, the user authenticated to the server first
// (the login program starts when needed; the program ends quietly when that
// fails), then the dialog on a worker of its own.
template <class Dialog>
int tvcRunPurgeSalvageProgram(int argc, char** argv, const char* traceFile, const char* message) {
    tvcConfigureTrace(traceFile);
    TCLAP::CmdLine commandLine(message, ' ', "3.0.0");
    TCLAP::ValueArg<std::string> directoryArg("d", "directory", tvcTrUtf8("Directory name"), true, "", "dir",
                                              commandLine);
    TCLAP::ValueArg<std::string> serverArg("s", "server", tvcTrUtf8("Server name"), true, "", "server", commandLine);
    tvcAuthorSwitch author(commandLine);
    return tvcRunStandAlone(commandLine, argc, argv, [&](qtTVCApplication2& program, int& result) {
        const std::string directory = directoryArg.getValue();
        const std::string server = serverArg.getValue();
        krnPurgeSalvageEngine engine;
        guiConfirm confirm;
        guiLogin login;
        if (login.loginToServer(server) != ILogin::Authenticated)
            return;
        engine.setConfirm(&confirm);
        engine.setLogin(&login);
        engine.setPath(directory);
        engine.setServerName(server);
        krnPurgeSalvageThread thread(&engine);
        Dialog dialog(&thread);
        program.setMainWidget(&dialog);
        result = program.Run(true);
    });
}
