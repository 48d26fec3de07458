// Answers the messaging dialogs' questions to the server and sends their messages. Every call
// builds its own OpenedConnection from the given connection's reference, so no server state
// outlives a call. Each call wraps a bcpMessanger2, a bcpBinder2 or a directory context around
// that connection. In the listing methods each slot read is guarded on its own, so a bad slot
// drops only itself, while other bcpExceptions are traced and rethrown.
#define TVC_REVISION "$Revision: 2982 $"
#include "krnMessangerEngine.h"

#include "BCP.h"
#include "QDS.h"
#include "bcpBinder2.h"
#include "tvcConventions.h"

#include <cstdint>

namespace {

// Passed unchanged as the open mode of OpenConnByRef; msgReader passes the same value.
constexpr std::uint32_t OpenByReference = 1;

// A connection object opened on the workstation's connection for one call, closed on every path.
class OpenedConnection {
public:
    // The member starts as a blank connection and is then opened on the workstation connection's
    // reference; it leaves scope with this object on every path.
    explicit OpenedConnection(const absConnection& connection) : m_connection(0, 0) {
        m_connection.OpenConnByRef(connection.getConnRef(), OpenByReference);
    }
    BCP::bcpConnection2& get() { return m_connection; }

private:
    BCP::bcpConnection2 m_connection;
};

// Names that mark a slot as free; a slot so named is skipped by the listing.
bool isFreeSlot(const std::string& objectName) {
    return objectName == "NOT_LOGGED_IN" || objectName == "NOT-LOGGED-IN";
}

} // namespace

krnMessangerEngine::krnMessangerEngine() {
    TVC_TRACE_METHOD();
    Initialize();
}

krnMessangerEngine::~krnMessangerEngine() {
    TVC_TRACE_METHOD();
    Terminate();
}

void krnMessangerEngine::Initialize() {
    TVC_TRACE_METHOD();
}

void krnMessangerEngine::Terminate() {
    TVC_TRACE_METHOD();
}

absUserList krnMessangerEngine::getOnlineObjects(absConnection connection, bool usersOnly) {
    try {
        absUserList objects;
        OpenedConnection opened(connection);
        BCP::bcpConnection2& server = opened.get();
        QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
        context.setTree(server.getTree());
        // Slots run from 1 to the server's maximum inclusive: with a maximum of 250, the loop
        // makes 250 slot reads.
        const int slots = server.getMaxConnections();
        for (int slot = 1; slot <= slots; ++slot) {
            try {
                BCP::bcpLoggedInObjectInfo info(0, "", 0, 0);
                // The placeholder above is overwritten by the read; a failing read throws into the
                // inner handler, and the slot is not listed.
                info = server.getLoggedInObjectInfo(slot);
                if (isFreeSlot(info.getObjectName()))
                    continue;
                std::string name = context.MapIDToName(server.getConnHandle(), info.getObjectID());
                name = context.RemoveAllTypes(name);
                // The class lookup runs only when usersOnly is set, so listing every object costs
                // no extra request per slot.
                if (usersOnly && context.ReadObjectInfo(name).getBaseClass() != "User")
                    continue;
                // The cast keeps slot numbers whole while the server's maximum stays within 65535.
                objects.push_back(absUser(name, static_cast<std::uint16_t>(slot)));
            } catch (const bcpException&) {
                // A slot that cannot be read or named is simply not listed.
            }
        }
        return objects;
    } catch (const bcpException& e) {
        tvcTraceException(e);
        throw;
    }
}

std::list<absObject> krnMessangerEngine::getUserGroupsObjects(absConnection connection) {
    TVC_TRACE_METHOD();
    OpenedConnection opened(connection);
    BCP::bcpBinder2 binder(opened.get());
    return binder.getUserGroupsObjects();
}

std::list<absObject> krnMessangerEngine::getUsersFromGroup(absConnection connection, std::string groupName) {
    TVC_TRACE_METHOD();
    try {
        std::list<absObject> members;
        OpenedConnection opened(connection);
        BCP::bcpConnection2& server = opened.get();
        BCP::bcpBinder2 binder(server);
        const std::list<std::string> names = binder.getUsersFromGroup(groupName);
        const int slots = server.getMaxConnections();
        for (const std::string& name : names) {
            // This lookup is outside the slot guard: a name the binder cannot resolve throws out
            // of the whole call, to be traced and rethrown below.
            const std::uint32_t id = binder.ScanBinderObjectID(name, BCP::bcpBinder2Object::OT_USER);
            // Every slot is read again for each member, so a group of 5 on a 250-slot server costs
            // 1250 reads, and a member logged in twice gets two entries.
            for (int slot = 1; slot <= slots; ++slot) {
                try {
                    BCP::bcpLoggedInObjectInfo info(0, "", 0, 0);
                    info = server.getLoggedInObjectInfo(slot);
                    if (info.getObjectID() == id)
                        members.emplace_back(name, slot);
                } catch (const bcpException&) {
                    // An unreadable slot cannot be told to belong to the member.
                }
            }
        }
        return members;
    } catch (const bcpException& e) {
        tvcTraceException(e);
        throw;
    }
}

int krnMessangerEngine::getMyConnectionNumber(absConnection connection) {
    TVC_TRACE_METHOD();
    OpenedConnection opened(connection);
    // Passing through uint16 keeps only the low 16 bits, which gives 0..65535: a raw value of -1
    // becomes 65535.
    return static_cast<int>(static_cast<std::uint16_t>(opened.get().getConnNumber()));
}

std::list<BCP::bcpMessanger2::SEND_RESULT>
krnMessangerEngine::SendBroadcastMessage(absConnection connection, std::string text, std::list<int> connectionNumbers) {
    CTrace::Debug("<guiMessangerEngine> SendBroadcastMessage : %s", text.c_str());
    try {
        OpenedConnection opened(connection);
        BCP::bcpMessanger2 messenger(opened.get());
        const std::list<int> numbers(connectionNumbers);
        return messenger.SendBroadcastMessage(text, numbers);
    } catch (const bcpException& e) {
        tvcTraceException(e);
        throw;
    }
}

void krnMessangerEngine::SendMsgToSysConsole(absConnection connection, std::string text) {
    TVC_TRACE_METHOD();
    try {
        OpenedConnection opened(connection);
        BCP::bcpMessanger2 messenger(opened.get());
        // This method returns nothing, so a failure reaches the caller only as the rethrown
        // exception.
        messenger.SendBroadcastToConsole(text);
    } catch (const bcpException& e) {
        tvcTraceException(e);
        throw;
    }
}
