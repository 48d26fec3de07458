#pragma once

#include "absLoginObject.h"
#include "tvcConventions.h"

#include <map>
#include <string>

// Runs the login scripts of a login request through the client's run-scripts
// tool. The tool gets the request's values on its command line, every value
// quoted for the shell that the wrapper script evaluates it with, and the
// password only in the environment of the one child that runs the wrapper.
class tvcScriptProcessor {
public:
    TVC_EXCEPTION;

    tvcScriptProcessor();
    ~tvcScriptProcessor();
    tvcScriptProcessor(const tvcScriptProcessor&) = delete;
    tvcScriptProcessor& operator=(const tvcScriptProcessor&) = delete;

    // The run-scripts command line for the request. Never holds the password.
    std::string getExecutableString(const absLoginObject* aObject);
    // What the child that runs a wrapper script needs in its environment on
    // top of the program's own: the password as BRPassword. Callers hand it to
    // that child only and wipe their copy after the start.
    std::map<std::string, std::string> getScriptEnvironment(const absLoginObject* aObject);
    // Runs the scripts hidden and returns when the wrapper script has ended.
    void runLoginScripts(const absLoginObject* aObject);
    // Throws code 0 at the first of user, tree and context that the stored request lacks.
    void checkScriptsParameters();
    absLoginObject* getLoginObject();

private:
    // The -777 assertion of a missing request.
    static void assertObject(const absLoginObject* aObject);

    absLoginObject m_LoginObject;
};

// The system clock in whole seconds since the epoch.
long getCurrentTime();
