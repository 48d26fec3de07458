#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The processes of this machine that use a directory: their working or root
// directory, program, an open file or a mapped file lies in it. Read straight
// from /proc, no helper program. Processes whose entries this process may not
// read are left out (as an unprivileged user sees only its own).
class tvcPathUsers {
public:
    struct User {
        pid_t pid = 0;
        std::string owner;   // user name, or the numeric uid when it has none
        std::string command; // the process's command name
        // Five characters as the kernel's usage listing shows them: f (open
        // file; F when open for writing), r (root directory), c (working
        // directory), e (program), m (mapped file); a dot where it does not apply.
        std::string access;
    };

    enum class Usage { Uses, DoesNotUse, Unknown };

    // The users of the directory the path names, symbolic links followed;
    // ordered by process id. Empty when the path does not resolve.
    static std::vector<User> find(const std::string& path);

    // Whether process pid still uses the directory; Unknown when its entries cannot be read.
    static Usage uses(pid_t pid, const std::string& path);

    // The command name of a running process; empty when there is none.
    static std::string commandOf(pid_t pid);

    // The users as a usage listing: a header line, the path, then one line
    // per process: blanks, owner, blanks, pid, blanks, access, blanks, command.
    static std::string listing(const std::string& path, const std::vector<User>& users);
};
