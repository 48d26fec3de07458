#pragma once

#include "ILogin.h"

// Logs the user in to a server through the stand-alone login program when the
// workstation is not yet authenticated to it.
class guiLogin : public ILogin {
public:
    guiLogin();
    virtual ~guiLogin() = default;

    // 1 when the user is authenticated to the server, at once or after the login
    // program has ended; 2 otherwise, also when the check itself failed. Blocks
    // until the login program ends.
    int loginToServer(std::string server) override;

    // The login program: the one installed beside the running program, else the one on PATH.
    static std::string loginProgram();
};
