#include "guiLogin.h"

#include "BCP.h"
#include "CommandEx.h"
#include "tvcConventions.h"

#include <unistd.h>

#include <climits>
#include <vector>

guiLogin::guiLogin() {
    TVC_TRACE_METHOD();
}

std::string guiLogin::loginProgram() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length > 0) {
        std::string beside(self, static_cast<std::size_t>(length));
        beside.erase(beside.rfind('/') + 1);
        beside += "gbrlogin";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    return "gbrlogin";
}

int guiLogin::loginToServer(std::string server) {
    TVC_TRACE_METHOD();
    try {
        if (BCP::isServerAuthenticated(server))
            return Authenticated;
        try {
            // The server name is one argument of its own: no shell ever sees it.
            CommandEx login;
            login.Execute(std::vector<std::string>{loginProgram(), "-s", server});
        } catch (const bcpException& e) {
            // Whether the login program ran is not the question; the second check below is.
            tvcTraceException(e);
        }
        return BCP::isServerAuthenticated(server) ? Authenticated : NotAuthenticated;
    } catch (const bcpException& e) {
        tvcTraceException(e);
        return NotAuthenticated;
    }
}
