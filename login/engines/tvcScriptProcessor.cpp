#define TVC_REVISION "$Revision: 2982 $"
#include "tvcScriptProcessor.h"

#include "CommandEx.h"
#include "tvcStringUtils.h"
#include "tvcSystemPath.h"
#include "tvcTr.h"

#include <cstdlib>
#include <ctime>

namespace {

const char* const RunScriptsTool = "/opt/tarvex/tvc/bin/brrunscripts";
const char* const HiddenWrapper = "/opt/tarvex/tvc/bin/lscript/run_script_hide.sh";

// " -s \"value\"": the option and the value quoted for the wrapper's shell.
// An empty value leaves the option out.
void appendPiece(std::string& line, const char* option, const std::string& value) {
    if (value.empty())
        return;
    line += option;
    line += '"';
    line += FixStringQuotes(value);
    line += '"';
}

// Wipes the values of an environment made for a child once the child has it.
struct WipedEnvironment {
    std::map<std::string, std::string> variables;
    ~WipedEnvironment() {
        for (auto& variable : variables)
            ZeroString(variable.second);
    }
};

} // namespace

void tvcScriptProcessor::assertObject(const absLoginObject* aObject) {
    if (aObject == nullptr)
        TVC_THROW("Assertion: aObject!=__null", bcpException::AssertionCode);
}

tvcScriptProcessor::tvcScriptProcessor() {
    TVC_TRACE_METHOD();
}

tvcScriptProcessor::~tvcScriptProcessor() {
    TVC_TRACE_METHOD();
}

std::string tvcScriptProcessor::getExecutableString(const absLoginObject* aObject) {
    TVC_TRACE_METHOD();
    assertObject(aObject);

    // The tool's path is data too (the root may be any folder): quoted like the values.
    std::string line = "\"" + FixStringQuotes(tvcSystemPath(RunScriptsTool)) + "\"";
    appendPiece(line, " -s ", aObject->getServer());
    appendPiece(line, " -t ", aObject->getTree());
    if (!aObject->getLoggedUserName().empty()) {
        appendPiece(line, " -u ", aObject->getLoggedUserName());
    } else {
        appendPiece(line, " -c ", aObject->getContext());
        appendPiece(line, " -u ", aObject->getUserName());
    }
    const absLoginScript& script = aObject->getLoginScript();
    // Variables %2..%5 of the scripts travel as -1..-4.
    appendPiece(line, " -1 ", script.getVariable2());
    appendPiece(line, " -2 ", script.getVariable3());
    appendPiece(line, " -3 ", script.getVariable4());
    appendPiece(line, " -4 ", script.getVariable5());
    appendPiece(line, " --LoginScript ", script.getLoginScript());
    appendPiece(line, " --ProfileScript ", script.getProfileScript());
    if (aObject->getUseGUI())
        line += " --UseGUI ";

    CTrace::Debug("Command Line : %s", line.c_str());
    return line;
}

std::map<std::string, std::string> tvcScriptProcessor::getScriptEnvironment(const absLoginObject* aObject) {
    TVC_TRACE_METHOD();
    assertObject(aObject);
    // Filled in place: a braced list would leave a copy of the password in a temporary.
    std::map<std::string, std::string> environment;
    environment["BRPassword"] = aObject->getPassword();
    return environment;
}

void tvcScriptProcessor::runLoginScripts(const absLoginObject* aObject) {
    TVC_TRACE_METHOD();
    assertObject(aObject);
    m_LoginObject = *aObject;

    if (!m_LoginObject.getLoginScript().getRunScripts()) {
        CTrace::Warning("Cannot execute Login Script. Run Script Parameter is FALSE");
        return;
    }

    CommandEx command("");
    const std::string line = getExecutableString(aObject);
    setenv("TVC_SCRIPT_APPLICATION_HIDE", line.c_str(), 1);
    WipedEnvironment environment{getScriptEnvironment(aObject)};
    try {
        command.Execute({tvcSystemPath(HiddenWrapper)}, environment.variables);
    } catch (const bcpException& e) {
        // A wrapper that cannot be started is no more an error than one that
        // fails: the hidden run shows nothing either way.
        tvcTraceException(e);
    }
}

void tvcScriptProcessor::checkScriptsParameters() {
    TVC_TRACE_METHOD();
    if (m_LoginObject.getUserName().empty())
        TVC_THROW(tvcTrUtf8("Unable to run login script. User is not defined"), 0);
    if (m_LoginObject.getTree().empty())
        TVC_THROW(tvcTrUtf8("Unable to run login script. Tree is not defined"), 0);
    if (m_LoginObject.getContext().empty())
        TVC_THROW(tvcTrUtf8("Unable to run login script. Context is not defined"), 0);
}

absLoginObject* tvcScriptProcessor::getLoginObject() {
    return &m_LoginObject;
}

long getCurrentTime() {
    return static_cast<long>(std::time(nullptr));
}
