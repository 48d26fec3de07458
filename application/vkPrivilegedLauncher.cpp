/*
 * Starts a command detached through the first root launcher found on PATH, else directly. Start
 * walks launchers() in order, builds each argument vector with launchLine, and swaps the launcher
 * name for its full path from findOnPath; shellText quotes the command into the one text the
 * launchers take. A missing launcher is skipped; one that throws records its reason and the next
 * is tried.
 */
#include "vkPrivilegedLauncher.h"

#include "CommandEx.h"

#include <unistd.h>

#include <cstdlib>

const std::vector<std::string>& vkPrivilegedLauncher::launchers() {
    // The empty entry is last, so the direct start comes only after both launchers.
    static const std::vector<std::string> order{"kdesu", "gnomesu", ""};
    return order;
}

std::string vkPrivilegedLauncher::findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || program.empty())
        return std::string();
    const std::string folders(path);
    std::size_t start = 0;
    // The <= lets a trailing colon give a final empty entry: PATH "/bin:" (size 5) checks /bin,
    // then start 5 gives ".", and start 6 ends the loop.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty())
            folder = "."; // an empty PATH entry is the working directory
        const std::string candidate = folder + "/" + program;
        // X_OK asks for execute permission; the first folder that grants it wins.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

std::string vkPrivilegedLauncher::shellText(const std::vector<std::string>& command) {
    std::string text;
    for (const std::string& argument : command) {
        if (!text.empty())
            text += ' ';
        // An argument made only of these characters needs no quotes; an empty one is quoted so it
        // stays an argument.
        const bool plain = !argument.empty() && argument.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                           "abcdefghijklmnopqrstuvwxyz"
                                                                           "0123456789_./:=+-,@%") == std::string::npos;
        if (plain) {
            text += argument;
            continue;
        }
        text += '\'';
        for (char c : argument) {
            // A single quote closes the quoted text, adds an escaped quote and reopens it: it's
            // becomes 'it'\''s'.
            if (c == '\'')
                text += "'\\''";
            else
                text += c;
        }
        text += '\'';
    }
    return text;
}

std::vector<std::string> vkPrivilegedLauncher::launchLine(const std::string& launcher,
                                                          const std::vector<std::string>& command) {
    if (launcher == "kdesu")
        return {launcher, "-n", shellText(command)};
    if (launcher == "gnomesu")
        return {launcher, "-c", shellText(command)};
    // Any other name, the empty one included, keeps the command as is for a direct start.
    return command;
}

std::string vkPrivilegedLauncher::Start(const std::vector<std::string>& command) {
    TVC_TRACE_METHOD();
    TVC_ASSERT(!command.empty());
    std::string failure;
    for (const std::string& launcher : launchers()) {
        std::vector<std::string> line = launchLine(launcher, command);
        if (!launcher.empty()) {
            const std::string found = findOnPath(launcher);
            if (found.empty())
                continue;
            // The launcher's bare name at the front becomes the path findOnPath found.
            line.front() = found;
        }
        try {
            CommandEx::StartDetached(line);
            return launcher;
        } catch (const bcpException& e) {
            tvcTraceException(e);
            failure = e.getDescription();
        }
    }
    // Reached only after the direct start also threw, so failure holds its description.
    TVC_THROW(failure, 0);
}
