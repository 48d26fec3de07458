#pragma once

#include "AuthorsVisitor.h"

#include <tclap/CmdLine.h>

#include <functional>
#include <memory>
#include <string>

class bcpException;
class qtTVCApplication2;

// The frame that every program shares around its own steps: it parses the
// program's command line, makes the program object and the core-protocol
// initialiser, and runs the program's body inside them.
//
// An argument error is one "error: ... for arg ..." line on standard error and
// status 0, before any window exists; the parser's help and version output and
// --author end the process with status 0 the same way. An exception that
// reaches the frame is shown in the error dialog, unless the program's own
// handler answers that it has dealt with it. The body builds the engines and
// the main dialog and stores what Run returned in `result`.
using tvcStandAloneBody = std::function<void(qtTVCApplication2& program, int& result)>;
using tvcStandAloneHandler = std::function<bool(const bcpException& e)>;

// Where a program departs from the frame's defaults.
struct tvcStandAloneOptions {
    // The parser reports its own errors (its usage on standard error, status 1)
    // instead of the frame's one line.
    bool parserReportsErrors = false;
    // Asked once the command line is parsed, before the program object exists:
    // a status other than 0 ends the program with that status.
    std::function<int()> precondition;
    // A program object that refuses a second instance of this name; empty: no check.
    std::string singleInstanceName;
    // Whether the frame starts the core-protocol library before the body; a
    // program that must check something first starts it itself.
    bool startsProtocol = true;
    tvcStandAloneHandler handled;
    // The program's last word, while the program object still exists: after
    // the body has ended or its exception has been dealt with.
    std::function<void()> finished;
};

int tvcRunStandAlone(TCLAP::CmdLine& commandLine, int argc, char** argv, const tvcStandAloneBody& body,
                     const tvcStandAloneOptions& options);
int tvcRunStandAlone(TCLAP::CmdLine& commandLine, int argc, char** argv, const tvcStandAloneBody& body,
                     const tvcStandAloneHandler& handled = {});
// A program without a command line of its own: the toolkit takes its options
// from the arguments, and nothing else reads them.
int tvcRunStandAlone(int argc, char** argv, const tvcStandAloneBody& body, const tvcStandAloneOptions& options);

// The --author switch of a program, built on the program's parser.
class tvcAuthorSwitch {
public:
    explicit tvcAuthorSwitch(TCLAP::CmdLine& commandLine);

private:
    std::unique_ptr<AuthorsVisitor> m_pVisitor;
    std::unique_ptr<TCLAP::SwitchArg> m_pSwitch;
};
