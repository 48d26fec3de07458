#pragma once

#include "absQDSObject.h"
#include "bcpException.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

namespace BCP {
class bcpConnection2;
}

namespace QDS {

// A directory-service context: which tree calls act on, the name context
// relative names are completed with, and a few settings of its own. The
// workstation's login to a tree is shared by every context and process
// (one identity per tree).
//
// Names come back typeless ("alice.Sales.Acme") unless setDNModeTypeless(false)
// asks for typed ones ("CN=alice.OU=Sales.O=Acme"); both forms are accepted.
// Failures are qdsContext::Exception with a code of qdsErrorCodes.h or, for
// logins, of BCP::ERROR_CODE.
class qdsContext {
public:
    TVC_EXCEPTION;

    static constexpr int CONTENT_MANAGE = 0;
    // Context key of the flag word.
    static constexpr int DCK_FLAGS = 1;

    explicit qdsContext(int contentMode = CONTENT_MANAGE);

    void setTree(const std::string& tree);
    const std::string& getTree() const { return m_tree; }
    // The tree's default context becomes the name context.
    void SwitchToDefaultContext();
    const std::string& getNameContext() const { return m_nameContext; }
    void setNameContext(const std::string& context) { m_nameContext = context; }

    // Settings of the context by key; an unset key reads 0.
    void getContext(int key, std::uint32_t* value) const;
    void setContext(int key, const std::uint32_t* value);
    void setContext(int key, std::uint32_t value);
    void addFlags(int flags);
    int getFlags() const { return m_flags; }
    void setDNModeTypeless(bool typeless) { m_typeless = typeless; }

    // The object's ID; NO_SUCH_ENTRY when the name resolves to no object.
    std::uint32_t resolveName(const std::string& name);
    // The object's record with its base class ("User", "Group", ...).
    absQDSObject ReadObjectInfo(const std::string& name);
    // The objects directly below the parent ("[Root]" or the empty object: the top of the tree), of one class or any
    // ("").
    std::list<absQDSObject> obtainSubordinates(const absQDSObject& parent, const std::string& className);

    // The stored spelling of an existing object's full name, else the name with its types removed.
    std::string CanonicalizeName(const std::string& name);
    // The canonical name without the name context it ends in.
    std::string AbbreviateName(const std::string& name);
    std::string RemoveAllTypes(const std::string& name) const;
    std::string MapIDToName(std::uint32_t connHandle, std::uint32_t objectID);
    std::uint32_t MapNameToID(std::uint32_t connHandle, const std::string& name);

    // The default context of the connection's server (its tree's when the server has none).
    std::string getServerContext(BCP::bcpConnection2* connection);

    // Logs the workstation in to the tree as the user; an existing login of
    // the tree is replaced. On an expired password with grace logins left the
    // login stands, one grace login is used and PASSWORD_EXPIRED_GRACE_LOGIN
    // is thrown.
    void Login(const std::string& fullName, const std::string& password);
    bool isLoggedIn();
    bool CanDSAuthenticate() { return isLoggedIn(); }
    // The full name the workstation is logged in to the tree as; NOT_LOGGED_IN when it is not.
    std::string WhoAmI();
    // An integer attribute of an object; a false boolean reads as -256, true as 1.
    // `unused` is left as it is.
    int ReadIntAttribute(const std::string& objectName, const std::string& attributeName, int* unused = nullptr);
    // Ends the workstation's login to the tree; its connections stay.
    void Logout();
    // Grace logins left to the logged-in user: returns and fills the count
    // when the password has expired, -1 when it has not.
    int getQDSGraceLogins(std::int32_t& graceLogins);

    // Changes the user's password after checking the old one.
    void ChangePassword(const std::string& user, const std::string& oldPassword, const std::string& newPassword,
                        int flags);

    // The servers of the tree of the connection that the directory-client
    // context handle is bound to (key 8), in the order the tree lists them.
    std::list<std::string> qdsSearchServers(std::uint32_t contextHandle);

    // --- Attribute streams and modify requests (qdsContextStreams.cpp) ---
    // Operation of a modify request, kinds of change and value syntaxes a request buffer carries.
    static constexpr int DSV_MODIFY_ENTRY = 9;
    static constexpr int DS_ADD_VALUE = 2;
    static constexpr int DS_REMOVE_ATTRIBUTE = 1;
    static constexpr int DS_OVERWRITE_VALUE = 5;
    static constexpr int SYN_CI_STRING = 3;
    static constexpr int SYN_INTEGER = 8;
    static constexpr int SYN_STREAM = 21;
    // A request the context builds up and sends with ModifyObject; the context owns it
    // from AllocateBuffer to FreeBuffer (or its own end).
    struct RequestBuffer {
        struct Change {
            int kind = 0;
            std::string attribute;
            std::list<std::string> values;
        };
        std::size_t size = 0;
        std::size_t used = 0;
        int operation = 0;
        std::list<Change> changes;
    };

    // Opens the stream value of the object's attribute for reading (mode 1) or
    // writing (mode 2); the handle is for BFS::tvcFile. NO_SUCH_VALUE when the
    // object has no value of the attribute yet, NO_SUCH_ENTRY for an unknown
    // object, NOT_LOGGED_IN when the workstation is not logged in to the tree.
    void OpenStream(const std::string& objectName, const std::string& attributeName, int mode,
                    std::uint32_t* streamHandle);
    RequestBuffer* AllocateBuffer(std::size_t size);
    void InitBuffer(int operation, RequestBuffer* buffer);
    // Starts a change of the attribute; the values put after it belong to it.
    void PutChanges(RequestBuffer* buffer, int changeKind, const std::string& attributeName);
    // A value of the last change: text for the string syntax, an std::int32_t for the
    // integer one, nothing (null) for an empty stream.
    void PutAttrVal(RequestBuffer* buffer, int syntax, const void* data);
    // Carries out a modify request on the object, all changes or none. The iteration
    // handle and the flag are accepted as callers pass them (none, false).
    void ModifyObject(const std::string& objectName, std::int32_t* iterationHandle, bool more, RequestBuffer* buffer);
    void FreeBuffer(RequestBuffer* buffer);

private:
    struct TreeId {
        std::int64_t id;
        std::string name;
    };
    TreeId requireTree() const;
    std::string presentName(std::int64_t objectId, const std::string& fullName) const;
    std::int64_t loggedUser(std::int64_t treeId) const;

    std::string m_tree;
    std::string m_nameContext;
    bool m_typeless = true;
    int m_flags = 0;
    std::map<int, std::uint32_t> m_settings;
    std::list<RequestBuffer> m_buffers;
};

} // namespace QDS
