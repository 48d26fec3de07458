/*
 * Runs a program's body inside the program object and, when asked, the core-protocol initialiser,
 * with the command-line overloads parsing first and passing on to the overload that takes only
 * argc and argv. That overload asks the precondition, builds the program object, initialises it,
 * runs the body and sends a bcpException to the program's handler or else to ProcessException.
 * `finished` runs after all of this while the object still exists, and the status is whatever the
 * body stored in `result`.
 */
#include "tvcStandAloneProgram.h"

#include "InitUbiq.h"
#include "bcpException.h"
#include "qtTVCApplication2.h"
#include "tvcTr.h"

#include <cstdio>
#include <optional>
#include <string>

// Members are built in declaration order, so the visitor exists before the switch receives its
// pointer.
tvcAuthorSwitch::tvcAuthorSwitch(TCLAP::CmdLine& commandLine)
    : m_pVisitor(std::make_unique<AuthorsVisitor>(&commandLine)),
      m_pSwitch(std::make_unique<TCLAP::SwitchArg>("", "author", tvcTrUtf8("Show author information"), commandLine,
                                                   false, m_pVisitor.get())) {}

int tvcRunStandAlone(int argc, char** argv, const tvcStandAloneBody& body, const tvcStandAloneOptions& options) {
    if (options.precondition) {
        if (const int status = options.precondition(); status != 0)
            return status;
    }
    int result = 0;
    // The optional lets the object be built by either constructor and still outlive the try, so
    // ProcessException and `finished` can use it.
    std::optional<qtTVCApplication2> program;
    if (options.singleInstanceName.empty())
        program.emplace();
    else
        program.emplace(true, options.singleInstanceName);
    try {
        program->Initialize(argc, argv);
        // Scoped to the try: when the body throws, the initialiser is destroyed before the catch
        // shows the error.
        std::optional<BCP::InitUbiq> ubiq;
        if (options.startsProtocol)
            ubiq.emplace();
        body(*program, result);
    } catch (const bcpException& e) {
        if (!options.handled || !options.handled(e))
            program->ProcessException(e);
    }
    if (options.finished)
        options.finished();
    return result;
}

int tvcRunStandAlone(TCLAP::CmdLine& commandLine, int argc, char** argv, const tvcStandAloneBody& body,
                     const tvcStandAloneOptions& options) {
    // With this off, parse throws, and the catches below turn the exception into a status.
    commandLine.setExceptionHandling(options.parserReportsErrors);
    try {
        commandLine.parse(argc, argv);
        return tvcRunStandAlone(argc, argv, body, options);
    } catch (const TCLAP::ArgException& e) {
        const std::string line = tvcTrUtf8("error: ") + e.error() + tvcTrUtf8(" for arg ") + e.argId() + "\n";
        std::fputs(line.c_str(), stderr);
        return 0;
    } catch (const TCLAP::ExitException& e) {
        return e.getExitStatus();
    }
}

int tvcRunStandAlone(TCLAP::CmdLine& commandLine, int argc, char** argv, const tvcStandAloneBody& body,
                     const tvcStandAloneHandler& handled) {
    tvcStandAloneOptions options;
    options.handled = handled;
    return tvcRunStandAlone(commandLine, argc, argv, body, options);
}
