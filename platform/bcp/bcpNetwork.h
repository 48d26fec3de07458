#pragma once

#include "CTrace.h"
#include "bcpConnectionInfo.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

// The store stays inside the stand-in: its header is included by the sources that use it.
namespace simnet {
class Store;
}

namespace BCP {

// The simulated network as the client libraries see it: lookups of trees,
// servers and directory objects in this thread's store, shared by the core
// protocol and the directory service. Names compare ignoring case and come
// back in their stored spelling; directory names are typeless
// ("alice.Sales.Acme"), typed input ("CN=alice.OU=Sales.O=Acme") is accepted.
class bcpNetwork {
public:
    struct Tree {
        std::int64_t id = 0;
        std::string name;
        std::string defaultContext;
    };
    struct Server {
        std::int64_t id = 0;
        std::string name;
        std::int64_t treeId = 0; // 0: a server without a tree
        std::string treeName;
        std::string address;
        std::string defaultContext;
        int maxConnections = 0;
        bool reachable = false;
    };
    struct Object {
        std::int64_t id = 0;
        std::int64_t treeId = 0;
        std::string fullName;
        std::string baseClass;
    };

    // Holds this thread's store for the span of one library call, so the
    // call's statements do not each look the store up again. Sessions nest;
    // the outermost one decides.
    class Session {
    public:
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        bool m_outermost = false;
    };

    // The running session's store, else this thread's current one.
    static simnet::Store& store();

    static std::optional<Tree> findTree(const std::string& name);
    static std::optional<Tree> treeById(std::int64_t id);
    static std::optional<Server> findServer(const std::string& name);
    static std::optional<Server> serverById(std::int64_t id);
    // The first answering server of the tree, preferring one the workstation
    // already holds an authenticated connection to.
    static std::optional<Server> reachableServerOfTree(std::int64_t treeId);

    // The object of that full name in the tree; relativeTo, when not empty,
    // is tried as the name's context when the name alone is not found.
    static std::optional<Object> findObject(std::int64_t treeId, const std::string& name,
                                            const std::string& relativeTo = std::string());
    static std::optional<Object> objectById(std::int64_t id);
    // The typed form of an object's full name, types taken from the classes on the way up.
    static std::string typedName(std::int64_t objectId);
    // The objects whose rights count for the user: the user, the groups the user
    // belongs to and every container above the user.
    static std::vector<std::int64_t> securityEquivalents(std::int64_t userId);

    // The workstation's connections in reference order: all of them, or those to servers of one tree.
    static std::vector<bcpConnectionInfo> localConnections(std::int64_t treeId = 0);
    static std::optional<bcpConnectionInfo> localConnection(std::uint32_t reference, std::int64_t* serverId = nullptr);

    // Ends a connection of the workstation, and with it every mapping made through it (its
    // record and its link), as the client's file system drops the mappings of a connection
    // that goes; the mappings of the other connections stay. Every way a connection that
    // mappings use can end goes through here (an opener releasing the unused connection it
    // made ends one without mappings). False when the workstation has no such connection.
    static bool endConnection(std::uint32_t reference);

    // The workstation's own address (settings.station_address).
    static std::string stationAddress();

    // The failure injected for the next call of the operation, used up; cheap when none is waiting.
    static std::optional<int> takeFault(const std::string& operation);
    // Whether a failure is injected for the operation (nothing is used up).
    static bool faultWaiting(const std::string& operation);
    // Codes that report a call that did its work with a remark: an injected
    // one is raised after the work is done, not instead of it.
    static bool isRemark(int code);

    // Traces a failure of a library call and throws it as E, the calling class's
    // Exception; origin names the class in the trace line and in the exception.
    template <class E>
    [[noreturn]] static void raise(const char* origin, int code, const std::string& description, const char* file,
                                   int line) {
        CTrace::Debug("%s: %s (code %X)", origin, description.c_str(), static_cast<unsigned>(code));
        throw E(description, code, file, line, origin);
    }

    // Injected failures of these codes are none of the network's, for the callers that must come
    // through a failure of any kind: the call fails as one that runs out of memory does, or with
    // a thrown value that is no exception of the standard library's at all.
    static constexpr int OutOfMemoryFault = 0x7FFF0000;
    static constexpr int ForeignFault = 0x7FFF0001;
    struct ForeignFailure {};

    // Throws the failure injected for the operation as E. An injected remark comes
    // back instead, for the call to raise once its work is done; 0 when none is waiting.
    template <class E> static int injectedFault(const char* origin, const char* operation) {
        const std::optional<int> fault = takeFault(operation);
        if (!fault)
            return 0;
        if (*fault == OutOfMemoryFault)
            throw std::bad_alloc();
        if (*fault == ForeignFault)
            throw ForeignFailure{};
        if (!isRemark(*fault))
            raise<E>(origin, *fault, std::string(operation) + " failed (injected)", __FILE__, __LINE__);
        return *fault;
    }

    // The lowest free connection number of the server, 0 when every slot is taken.
    static int freeConnectionNumber(const Server& server);
};

} // namespace BCP
