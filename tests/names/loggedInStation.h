// A fresh workstation whose one user is logged in to the tree and to one server, as the
// login dialog does it, with a home folder of its own.
#pragma once

#include "absConnection.h"
#include "absLoginObject.h"
#include "krnConnectionEngine.h"
#include "krnLoginEngine.h"
#include "simnetFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace tvctest {

class LoggedInStation {
public:
    LoggedInStation(const std::string& description, const std::string& user, const std::string& password,
                    const std::string& server)
        : m_net(description), m_homeEnv("HOME", m_home.path().c_str()), m_server(server) {
        for (const std::string& through : {std::string(), server}) {
            absLoginObject object;
            object.setUserName(user);
            object.setContext("Acme");
            object.setPassword(password);
            object.setTree("ACME");
            object.setServer(through);
            krnLoginEngine().doLoginOperation(&object);
        }
    }

    absConnection connection() {
        for (const absConnection& connection : krnConnectionEngine().getConnectionList())
            if (connection.getServer() == m_server)
                return connection;
        ADD_FAILURE() << "no connection to the server";
        return absConnection();
    }

    const std::string& home() const { return m_home.path(); }
    SimNet& net() { return m_net; }

private:
    SimNet m_net;
    TempDir m_home;
    ScopedEnv m_homeEnv;
    std::string m_server;
};

} // namespace tvctest
