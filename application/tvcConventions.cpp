/*
 * Backs the tracing conventions: it splits a compiler signature into class and method names for
 * the Debug line at each method's start, and writes the throw point and caught exceptions to the
 * trace.
 */
#include "tvcConventions.h"

#include <cstring>

namespace tvc::conventions {

// A namespace before the class is dropped too: "void ns::krnX::run()" gives ("krnX", "run"), while
// a free function such as "int main(int, char**)" has no scope and gives ("", "main").
std::pair<std::string, std::string> methodNames(const char* prettyFunction) {
    // "std::string krnX::method(int) const" -> ("krnX", "method")
    const char* paren = std::strchr(prettyFunction, '(');
    std::string head = paren ? std::string(prettyFunction, paren) : std::string(prettyFunction);
    const auto space = head.rfind(' ');
    if (space != std::string::npos)
        head.erase(0, space + 1);
    const auto scope = head.rfind("::");
    if (scope == std::string::npos)
        return {"", head};
    std::string method = head.substr(scope + 2);
    head.erase(scope);
    const auto outer = head.rfind("::");
    return {outer == std::string::npos ? head : head.substr(outer + 2), method};
}

// The level is checked first so the signature is split only when Debug lines are actually written.
void traceMethodEntry(const char* prettyFunction, const char* file, int line) {
    if (!CTrace::isEnabled(CTrace::LevelDebug))
        return;
    const auto [className, method] = methodNames(prettyFunction);
    CTrace::Debug("%s::%s File:[%s] Line:[%d]", className.c_str(), method.c_str(), file, line);
}

void traceThrowPoint(const bcpException& e) {
    CTrace::Debug("THROW_EXCEPTION POINT: Code:%0X Description: %s File:[%s] Line:[%d] RepositoryVersion:[%s]",
                  static_cast<unsigned>(e.getCode()), e.getDescription().c_str(), e.getFile().c_str(), e.getLine(),
                  e.getRepositoryVersion().c_str());
}

} // namespace tvc::conventions

void tvcTraceException(const bcpException& e) {
    CTrace::Error("Exception: Code: %0X Description: %s File: %s Line: %d RepositoryVersion: %s",
                  static_cast<unsigned>(e.getCode()), e.getDescription().c_str(), e.getFile().c_str(), e.getLine(),
                  e.getRepositoryVersion().c_str());
}
