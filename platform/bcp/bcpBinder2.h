#pragma once

#include "absObject.h"
#include "bcpException.h"

#include <cstdint>
#include <list>
#include <string>
#include <utility>

namespace BCP {

class bcpConnection2;

// Bindery object types, in the byte order the server uses (user 1 reads 0x0100).
class bcpBinder2Object {
public:
    enum OBJECT_TYPE : std::uint16_t {
        OT_UNKNOWN = 0x0000,
        OT_USER = 0x0100,
        OT_USER_GROUP = 0x0200,
        OT_FILE_SERVER = 0x0400,
        OT_WILD = 0xFFFF,
    };
};

// The server's bindery view of its directory tree, over an open connection.
// Objects are named as bindery clients see them: relative to the server's
// bindery context (its default context, else its tree's), so an object in
// that context is its leaf name and any other its full typeless name. A
// server without a tree has no groups. Every failure is bcpBinder2::Exception:
// NO_SUCH_OBJECT for a name that is not there (or not of the asked type),
// NO_SUCH_SERVER when the server does not answer.
class bcpBinder2 {
public:
    TVC_EXCEPTION;

    // The connection must stay open while the binder is used.
    explicit bcpBinder2(bcpConnection2& connection);

    // The groups of the server's tree, by name, each with the connection number -1.
    std::list<absObject> getUserGroupsObjects();
    // The names of the group's members, by name.
    std::list<std::string> getUsersFromGroup(const std::string& groupName);
    // The object ID of the named object of that type (OT_WILD: any type).
    std::uint32_t ScanBinderObjectID(const std::string& name, bcpBinder2Object::OBJECT_TYPE type);

private:
    bcpConnection2* m_connection; // not owned
};

} // namespace BCP
