// tvc_tray: the tray program. Docks its icon into the desktop's system tray and
// opens every tool from its menu, inside this one process.
#define TVC_REVISION "$Revision: 2181 $"
#include "CheckDaemonRunning.h"
#include "InitUbiq.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"
#include "tvcConventions.h"
#include "tvcStandAloneProgram.h"
#include "tvcTr.h"
#include "tvcTrayEngine.h"
#include "tvcTrayIcon.h"
#include "vkMessageBox.h"

#include <tclap/CmdLine.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Last: Xlib's macros break headers that follow it.
#include <X11/Xlib.h>

namespace {

TVC_EXCEPTION;

// The variable's value, empty when it is unset.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The tray cannot do without these two; saying so beats failing somewhere deep inside.
int checkEnvironment() {
    if (environment("DISPLAY").empty()) {
        std::fputs(tvcTrUtf8("tvc_tray: DISPLAY is not set. The tray needs an X11 display to dock its icon.\n").c_str(),
                   stderr);
        return 1;
    }
    if (environment("HOME").empty()) {
        std::fputs(
            tvcTrUtf8("tvc_tray: HOME is not set. The tray keeps its settings under $HOME/.tarvex/tvc.\n").c_str(),
            stderr);
        return 1;
    }
    // A display that cannot be reached would make the toolkit wait and then
    // abort with advice that does not fit; asking the display first says what is wrong.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::string text = tvcTrUtf8("tvc_tray: cannot open the display %s. The tray needs an X11 display to dock "
                                     "its icon.\n");
        const auto at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, environment("DISPLAY"));
        std::fputs(text.c_str(), stderr);
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}

void runTray(qtTVCApplication2& application, int waitForTray) {
    if (waitForTray > 0)
        WaitForTrayInterface(waitForTray);
    if (!CheckDaemonRunning()) {
        vkMessageBox::inform(nullptr, QMessageBox::Critical, tvcTr("Error"),
                             tvcTr("Cannot start tray.\"tvxfsd\" is not running"));
        tvc::conventions::throwTraced(Exception(
            tvcTrUtf8("Please start tvxfsd as root with the command: 'rctvxfsd start' and try starting the tray again"),
            0, __FILE__, __LINE__, TVC_REVISION));
    }
    BCP::InitUbiq ubiq;
    tvcTrayEngine engine;
    engine.showTrayForm();
    // The tray ends with status 0 however its event loop ended.
    application.Run(false);
}

} // namespace

int main(int argc, char** argv) {
    tvcConfigureTrace("TrayTest.ini");
    TCLAP::CmdLine commandLine("Tarvex Client for Linux Tray Application", ' ', "3.0.0");
    tvcAuthorSwitch author(commandLine);
    TCLAP::ValueArg<int> waitForTray("", "waitfortray", "Wait for tray", false, 0, "integer", commandLine);

    tvcStandAloneOptions options;
    // The parser's own report and status 1 for a wrong command line.
    options.parserReportsErrors = true;
    options.precondition = checkEnvironment;
    options.singleInstanceName = "TVC_TRAY" + environment("DISPLAY");
    // The daemon is checked before the library starts.
    options.startsProtocol = false;
    return tvcRunStandAlone(
        commandLine, argc, argv,
        [&](qtTVCApplication2& application, int&) { runTray(application, waitForTray.getValue()); }, options);
}
