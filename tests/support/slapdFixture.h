#pragma once

#include "tvcTestSupport.h"

#include <string>
#include <sys/types.h>

namespace tvctest {

// A throw-away OpenLDAP server for one test: the directory "o=ACME" loaded
// from an LDIF text, served read-only to anonymous clients on
// ldap://127.0.0.1:<port()>/, and stopped (its folder removed) with the object.
//
// defaultLdif() holds:
//   o=ACME
//     ou=Sales      cn=alice, cn=bob, cn=carol (ext), cn=star*user
//     ou=Dev        cn=bob (a second bob), cn=alice as an organizationalRole (not a person)
//       ou=Lab      cn=dave
//     ou=R.D        cn=erin
class SlapdServer {
public:
    SlapdServer();
    explicit SlapdServer(const std::string& ldif);
    ~SlapdServer();
    SlapdServer(const SlapdServer&) = delete;
    SlapdServer& operator=(const SlapdServer&) = delete;

    static const char* defaultLdif();

    int port() const { return m_port; }
    std::string uri() const;
    // Stops the server early (a server that went away).
    void stop();

private:
    TempDir m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

// A local port on which nothing listens while the object lives (connections are refused
// at once): it holds the port bound without listening, so no other process can take it.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace tvctest
