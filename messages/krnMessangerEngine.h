#pragma once

#include "absConnection.h"
#include "absObject.h"
#include "absUserList.h"
#include "bcpMessanger2.h"

#include <list>
#include <string>

// The business side of messaging. Keeps nothing between calls: each call opens
// its own connection object on the reference of the connection it is given,
// asks the server and closes it again on every path. Failures are the
// libraries' bcpException, unchanged; the dialogs report them.
class krnMessangerEngine {
public:
    krnMessangerEngine();
    virtual ~krnMessangerEngine();
    krnMessangerEngine(const krnMessangerEngine&) = delete;
    krnMessangerEngine& operator=(const krnMessangerEngine&) = delete;

    // One entry per logged-in connection slot of the server, in slot order,
    // named by the object's typeless directory name. usersOnly keeps the
    // objects whose base class is exactly "User". A slot that cannot be read
    // or named is left out.
    absUserList getOnlineObjects(absConnection connection, bool usersOnly);
    // The server's groups.
    std::list<absObject> getUserGroupsObjects(absConnection connection);
    // One entry (member name, connection number) per connection at which a
    // member of the group is logged in: members in the server's order, then
    // slot order. A member the server cannot find fails the whole call.
    std::list<absObject> getUsersFromGroup(absConnection connection, std::string groupName);
    // This workstation's connection number on the server (0..65535).
    int getMyConnectionNumber(absConnection connection);
    // One result per connection number, in the same order; the text goes out unchanged.
    std::list<BCP::bcpMessanger2::SEND_RESULT> SendBroadcastMessage(absConnection connection, std::string text,
                                                                    std::list<int> connectionNumbers);
    void SendMsgToSysConsole(absConnection connection, std::string text);

private:
    void Initialize();
    void Terminate();
};
