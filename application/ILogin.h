#pragma once

#include <string>

// How business code makes sure the user is logged in to a server.
class ILogin {
public:
    enum Result : int { Authenticated = 1, NotAuthenticated = 2 };

    virtual int loginToServer(std::string server) = 0;

protected:
    // Never deleted through this interface.
    ~ILogin() = default;
};
