#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Runs one program, waits until it has ended and keeps what it wrote to
// standard output and standard error, separately. Its standard input is
// /dev/null, and it inherits no open file of the caller.
//
// Execute returns as soon as the started process has ended, even when it left
// a background child that still holds the output pipes ("tool &"): what was
// written until then is collected, later output is not waited for.
//
// Anything that carries data (names, paths, addresses) goes through the
// argument-vector form; the shell form is for fixed command texts only.
class CommandEx {
public:
    explicit CommandEx(const std::string& command = "");

    // The command given to the constructor, through the shell.
    int Execute();
    // "/bin/sh -c shellText".
    int Execute(const std::string& shellText);
    // argv[0] is looked up in the caller's PATH. Throws bcpException naming
    // the program and the reason when it cannot be started.
    int Execute(const std::vector<std::string>& argv);
    int Execute(std::initializer_list<std::string> argv);
    // extraEnv is added to (or replaces in) the child's environment only; this
    // is how a secret reaches one program and never the own environment.
    int Execute(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv);

    const std::string& getCommand() const { return m_command; }
    const std::string& getStdOutResult() const { return m_stdOut; }
    const std::string& getStdErrResult() const { return m_stdErr; }
    // Standard output followed by standard error.
    std::string getStdResult() const { return m_stdOut + m_stdErr; }
    // The exit code, or 128 + the signal that ended the program.
    int getExitStatus() const { return m_exitStatus; }

    // Starts a program in a session of its own and does not wait for it. Its
    // standard input is /dev/null; its output goes where the caller's goes.
    // Returns once the program is running; throws bcpException when it cannot
    // be started.
    static void StartDetached(const std::vector<std::string>& argv);

private:
    std::string m_command;
    std::string m_stdOut;
    std::string m_stdErr;
    int m_exitStatus = 0;
};
