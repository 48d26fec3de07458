#pragma once

#include "AuthorsVisitor.h"

#include <tclap/CmdLine.h>

#include <functional>
#include <memory>

class bcpException;
class qtTVCApplication2;

// The frame that every stand-alone tool shares around its own steps: it parses
// the tool's command line, makes the program object and the core-protocol
// initialiser, and runs the tool's body inside them.
//
// An argument error is one "error: ... for arg ..." line on standard error and
// status 0, before any window exists; the parser's help and version output and
// --author end the process with status 0 the same way. An exception that
// reaches the frame is shown in the error dialog, unless the tool's own
// handler answers that it has dealt with it. The body builds the engines and
// the main dialog and stores what Run returned in `result`.
using tvcStandAloneBody = std::function<void(qtTVCApplication2& program, int& result)>;
using tvcStandAloneHandler = std::function<bool(const bcpException& e)>;
int tvcRunStandAlone(TCLAP::CmdLine& commandLine, int argc, char** argv, const tvcStandAloneBody& body,
                     const tvcStandAloneHandler& handled = {});

// The --author switch of a tool, built on the tool's parser.
class tvcAuthorSwitch {
public:
    explicit tvcAuthorSwitch(TCLAP::CmdLine& commandLine);

private:
    std::unique_ptr<AuthorsVisitor> m_pVisitor;
    std::unique_ptr<TCLAP::SwitchArg> m_pSwitch;
};
