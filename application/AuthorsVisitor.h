#pragma once

#include <tclap/CmdLine.h>

// The --author switch of the programs: writes who wrote the program and ends
// it with status 0, before anything else has started.
class AuthorsVisitor : public TCLAP::Visitor {
public:
    explicit AuthorsVisitor(TCLAP::CmdLine* commandLine = nullptr) : m_pCommandLine(commandLine) {}

    void setCommandLine(TCLAP::CmdLine* commandLine) { m_pCommandLine = commandLine; }
    void visit() override;

    // "<message> was written by\n", then a tab, a name and an address per author.
    static std::string authorsText(const std::string& message);

private:
    TCLAP::CmdLine* m_pCommandLine; // not owned
};
