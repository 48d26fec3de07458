#pragma once

#include "absAddress.h"
#include "absNameSpace.h"
#include "bcpAuthenticationState.h"
#include "bcpConnectionInfo.h"
#include "bcpException.h"
#include "bcpLoggedInObjectInfo.h"

#include <cstdint>
#include <list>
#include <string>
#include <utility>

namespace BCP {

// One connection of the workstation to a file server, as a handle the caller
// owns. Opening by name attaches to the workstation's authenticated
// connection to that server when there is one, else makes a new,
// unauthenticated one; that new connection is closed again when the object
// is closed or destroyed while it is still unauthenticated and unused.
// Authenticated connections outlive the object: they belong to the
// workstation until SysCloseConnRef.
//
// Every failure is a bcpConnection2::Exception carrying one of the codes of
// bcpErrorCodes.h.
class bcpConnection2 {
public:
    TVC_EXCEPTION;

    // The handle and content mode are accepted for the callers' sake; a new object is never open.
    explicit bcpConnection2(std::uint32_t handle = 0, int contentMode = 0);
    ~bcpConnection2();
    bcpConnection2(const bcpConnection2&) = delete;
    bcpConnection2& operator=(const bcpConnection2&) = delete;

    // Opens a connection to the server of that name, or, given a tree name,
    // to an answering server of that tree. The format, state and transport
    // values are accepted as the callers pass them (0x8000, 8, 0x8000).
    // NO_SUCH_SERVER when no such server or tree answers.
    void OpenConnByName(const std::string& name, std::uint32_t nameFormat, std::uint32_t openState,
                        std::uint32_t transport);
    // Attaches to an existing connection of the workstation; INVALID_CONNECTION when there is none.
    void OpenConnByRef(std::uint32_t reference, std::uint32_t openState);
    bool IsConnected() const { return m_open; }
    // Detaches; the connection itself stays unless this object made it and it is still unused.
    void Close();

    std::string getTree() const;
    std::string getServerName() const;
    AUTHENTICATION_STATE getAuthenticationState() const;
    std::uint32_t getReference() const;
    std::uint32_t getConnRef() const { return getReference(); }
    // The handle other calls take for this connection (mappings, directory searches).
    std::uint32_t getConnHandle() const { return getReference(); }
    std::uint16_t getConnNumber() const;
    // The server's connection slots are numbered 1 to this. NO_SUCH_SERVER when the server does not answer.
    int getMaxConnections() const;
    // What the server reports for one of its slots (every station's connections, not only this
    // workstation's). INVALID_CONNECTION for a number outside 1..getMaxConnections().
    bcpLoggedInObjectInfo getLoggedInObjectInfo(int connectionNumber) const;
    absAddress getAddress() const;
    bcpConnectionInfo getAllInfo() const;

    // Authenticates the connection as the user. With the user's password the
    // connection becomes authenticated to the server (state 1), or through the
    // tree (state 2) when the workstation is logged in to the server's tree as
    // that user. An empty password is no password: it authenticates only
    // through an existing tree login of exactly that user.
    void LoginToFileServer(const std::string& fullName, const std::string& password);
    // Ends the authentication; the connection stays, unauthenticated.
    void LogoutFromFileServer();
    // Gives the connection's licence back.
    void UnlicenseConn();

    // The volume's name, "" when the server has no volume of that number.
    std::string getVolumeName(unsigned number) const;
    // INVALID_PATH when the server has no volume of that name.
    int getVolumeNumber(const std::string& volumeName) const;
    // The name spaces loaded on the volume, in load order (bcpConnection2Volumes.cpp);
    // INVALID_PATH when the server has no volume of that number.
    std::list<absNameSpace> getLoadedNamespaceList(int volumeNumber) const;
    // The full name of a directory object of the server's tree; NO_SUCH_OBJECT when there is none.
    std::string GetObjectName(std::uint32_t objectID) const;

private:
    void requireOpen() const;
    void attach(const bcpConnectionInfo& info, std::int64_t serverId, bool madeHere);
    void release() noexcept;

    bool m_open = false;
    bool m_madeHere = false;
    std::uint32_t m_reference = 0;
    std::int64_t m_serverId = 0;
    bcpConnectionInfo m_info;
};

} // namespace BCP
