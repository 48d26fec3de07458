/*
 * Prints the authors text for the command line's message to standard output, flushes it and ends
 * the process with status 0.
 */
#include "AuthorsVisitor.h"

#include <cstdio>
#include <cstdlib>

std::string AuthorsVisitor::authorsText(const std::string& message) {
    return message + " was written by\n"
                     "\tTarvex Linux Client Team <linux-client@tarvex.example>\n";
}

void AuthorsVisitor::visit() {
    // Without a command line the text starts with an empty message.
    const std::string message = m_pCommandLine != nullptr ? m_pCommandLine->getMessage() : std::string();
    std::fputs(authorsText(message).c_str(), stdout);
    std::fflush(stdout);
    std::exit(0);
}
