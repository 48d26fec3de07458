#include "tvcStandAloneProgram.h"

#include "InitUbiq.h"
#include "bcpException.h"
#include "qtTVCApplication2.h"
#include "tvcTr.h"

#include <cstdio>
#include <string>

tvcAuthorSwitch::tvcAuthorSwitch(TCLAP::CmdLine& commandLine)
    : m_pVisitor(std::make_unique<AuthorsVisitor>(&commandLine)),
      m_pSwitch(std::make_unique<TCLAP::SwitchArg>("", "author", tvcTrUtf8("Show author information"), commandLine,
                                                   false, m_pVisitor.get())) {}

int tvcRunStandAlone(TCLAP::CmdLine& commandLine, int argc, char** argv, const tvcStandAloneBody& body,
                     const tvcStandAloneHandler& handled) {
    int result = 0;
    commandLine.setExceptionHandling(false);
    try {
        commandLine.parse(argc, argv);
        qtTVCApplication2 program;
        try {
            program.Initialize(argc, argv);
            BCP::InitUbiq ubiq;
            body(program, result);
        } catch (const bcpException& e) {
            if (!handled || !handled(e))
                program.ProcessException(e);
        }
    } catch (const TCLAP::ArgException& e) {
        const std::string line = tvcTrUtf8("error: ") + e.error() + tvcTrUtf8(" for arg ") + e.argId() + "\n";
        std::fputs(line.c_str(), stderr);
        return 0;
    } catch (const TCLAP::ExitException& e) {
        return e.getExitStatus();
    }
    return result;
}
