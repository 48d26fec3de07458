// simnet: creates, shows and drives the simulated network of the workstation under
// $TVC_SYSROOT. It plays "the rest of the network": another station sending a broadcast,
// a server going down, an administrator expiring a password.

#include "bcpException.h"
#include "simnetCreateNetwork.h"
#include "simnetDescription.h"
#include "simnetStore.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using simnet::Store;

// The usage text goes to standard output for -h, --help or no arguments at all, and to standard
// error after any UsageError. It must therefore stay in step with the commands that main and set
// dispatch.
const char* const kUsage = "usage: simnet create DESCRIPTION.json [--force]\n"
                           "       simnet show [connections|logins|mappings|queues|console|objects]\n"
                           "       simnet broadcast --to USER --from SENDER TEXT\n"
                           "       simnet console SERVER\n"
                           "       simnet set server SERVER reachable yes|no\n"
                           "       simnet set password-expired USER yes|no\n"
                           "       simnet set grace-logins USER N\n"
                           "       simnet set slp yes|no\n"
                           "       simnet set fault OPERATION CODE\n"
                           "The network is the one under $TVC_SYSROOT (var/opt/tarvex/simnet). USER is a full name\n"
                           "(\"alice.Sales.Acme\") or, when only one user has it, a leaf name (\"alice\").\n";

// Thrown for a malformed command line. main prints its message followed by kUsage and exits with
// 2, while failures of the network itself exit with 1.
struct UsageError {
    std::string message;
};

// Reports a failure of the network rather than of the command line, such as an unknown user or
// server or an unreadable file. It throws a bcpException carrying Store::StatementFailed, which
// main prints before exiting with 1. Being noreturn, it can end a branch.
[[noreturn]] void fail(const std::string& message) {
    throw bcpException(message, Store::StatementFailed, __FILE__, __LINE__, "simnet");
}

// Matching is case-sensitive with four spellings each way. "Yes" or an empty word raises a
// UsageError instead of defaulting to either value.
bool yesNo(const std::string& word) {
    if (word == "yes" || word == "on" || word == "1" || word == "true")
        return true;
    if (word == "no" || word == "off" || word == "0" || word == "false")
        return false;
    throw UsageError{"expected yes or no, not \"" + word + "\""};
}

long long number(const std::string& word) {
    // errno is cleared because strtoll sets it only on overflow. Base 0 accepts decimal, 0x hex
    // and leading-0 octal, so "010" is eight. The empty check is needed because "" leaves end on
    // the terminator without an error, and any trailing text such as "12x" is refused.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 0);
    if (word.empty() || *end != '\0' || errno != 0)
        throw UsageError{"expected a number, not \"" + word + "\""};
    return value;
}

// Message bytes as one readable line: control characters escaped.
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

// Prints a tab-separated header line, then one line per row. Every cell goes through printable, so
// a tab or newline stored in a value cannot split a column or a line.
void printTable(const std::vector<std::string>& header, const std::vector<simnet::Row>& rows) {
    for (std::size_t i = 0; i < header.size(); ++i)
        std::cout << (i ? "\t" : "") << header[i];
    std::cout << '\n';
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            std::cout << (i ? "\t" : "") << printable(row.text(i));
        std::cout << '\n';
    }
}

// The user object a command names: a full name, or a leaf name only one user has.
simnet::Row findUser(Store& store, const std::string& name) {
    // The exact full name is tried first, so a full name that is also another user's leaf name
    // still resolves to that one object. Only when nothing matches is the leaf name tried, and a
    // leaf name shared by two users fails rather than picking one.
    auto rows = store.query("SELECT id, full_name FROM objects WHERE base_class = 'User' AND full_name = ?1", {name});
    if (rows.empty())
        rows = store.query("SELECT id, full_name FROM objects WHERE base_class = 'User' AND name = ?1", {name});
    if (rows.empty())
        fail("There is no user \"" + name + "\"");
    if (rows.size() > 1)
        fail("\"" + name + "\" names " + std::to_string(rows.size()) + " users; give the full name");
    return rows.front();
}

int create(const std::vector<std::string>& args) {
    std::string file;
    bool force = false;
    // --force may stand anywhere. The first other argument is the file, and any further one is a
    // usage error.
    for (const auto& arg : args) {
        if (arg == "--force")
            force = true;
        else if (file.empty())
            file = arg;
        else
            throw UsageError{"create takes one description file"};
    }
    if (file.empty())
        throw UsageError{"create needs a description file"};
    // Opened without waiting: a named pipe nobody writes to would otherwise hold the tool for
    // ever. Only a regular file is read; anything else is refused as the loader refuses.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot read the description " + file);
    // Closes the descriptor on every way out of create, including the fail and throw calls below.
    const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* open) {
        ::close(*open);
        delete open;
    });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail("Cannot read the description " + file);
    // FIFOs, devices and directories are refused with InvalidDescription rather than
    // StatementFailed.
    if (!S_ISREG(info.st_mode))
        throw bcpException("description: " + file + " is not a regular file", Store::InvalidDescription, __FILE__,
                           __LINE__, "simnet");
    // Read one byte past the limit at most: a longer text is refused unread.
    std::string text(simnet::MaxDescriptionBytes + 1, '\0');
    std::size_t length = 0;
    // Ends at end of file or once MaxDescriptionBytes + 1 bytes are in, and retries a read cut
    // short by EINTR. A file longer than the limit therefore arrives with exactly one byte more
    // than the limit, which tells it apart from a file at the limit.
    while (length < text.size()) {
        const ssize_t n = ::read(fd, text.data() + length, text.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("Cannot read the description " + file);
        if (n == 0)
            break;
        length += static_cast<std::size_t>(n);
    }
    text.resize(length);
    // The description is parsed before the network directory is looked up or written, so a bad
    // file throws before createNetwork runs.
    const simnet::Description description = simnet::loadDescription(text);
    const std::string directory = Store::networkDirectory();
    simnet::createNetwork(description, directory, force);
    std::cout << "Created the simulated network in " << directory << '\n';
    return 0;
}

// The LEFT JOINs with COALESCE keep connections that have no user or no tree, showing an empty
// cell. Local connections print "local" instead of a station address and sort first because of
// ORDER BY c.local DESC.
void showConnections(Store& store) {
    printTable({"reference", "server", "number", "state", "user", "tree", "licensed", "station"},
               store.query("SELECT c.reference, s.name, c.number, c.auth_state, COALESCE(o.full_name, ''), "
                           "COALESCE(t.name, ''), c.licensed, CASE c.local WHEN 1 THEN 'local' ELSE "
                           "c.station_address END FROM connections c JOIN servers s ON s.id = c.server_id "
                           "LEFT JOIN objects o ON o.id = c.user_id LEFT JOIN trees t ON t.id = s.tree_id "
                           "ORDER BY c.local DESC, c.reference"));
}

// Inner joins list only logins whose tree and user objects both exist.
void showLogins(Store& store) {
    printTable({"tree", "user"}, store.query("SELECT t.name, o.full_name FROM tree_logins l JOIN trees t ON "
                                             "t.id = l.tree_id JOIN objects o ON o.id = l.user_id ORDER BY t.name"));
}

// The path column is the volume name and the remote path joined by ':', for example "SYS:apps".
void showMappings(Store& store) {
    printTable({"local path", "server", "path", "owner uid", "reference"},
               store.query("SELECT m.local_path, s.name, v.name || ':' || m.remote_path, m.owner_uid, "
                           "COALESCE(m.connection_reference, '') FROM mappings m JOIN servers s ON s.id = m.server_id "
                           "JOIN volumes v ON v.id = m.volume_id ORDER BY m.id"));
}

// Messages are joined to connections by reference, so only messages whose connection still exists
// are listed, oldest first by id.
void showQueues(Store& store) {
    printTable({"reference", "user", "sender", "message"},
               store.query("SELECT b.connection_reference, COALESCE(o.full_name, ''), b.sender, b.message FROM "
                           "broadcast_messages b JOIN connections c ON c.reference = b.connection_reference "
                           "LEFT JOIN objects o ON o.id = c.user_id ORDER BY b.id"));
}

void showConsole(Store& store) {
    printTable({"server", "sender", "message"},
               store.query("SELECT s.name, m.sender, m.message FROM console_messages m JOIN servers s ON "
                           "s.id = m.server_id ORDER BY m.id"));
}

void showObjects(Store& store) {
    printTable({"tree", "id", "class", "name"},
               store.query("SELECT t.name, o.id, o.base_class, o.full_name FROM objects o JOIN trees t ON "
                           "t.id = o.tree_id ORDER BY t.name, o.id"));
}

// With no argument every section prints in table order under a "[name]" heading. A named section
// prints without a heading. An unknown name becomes a usage error only after the Store has been
// opened.
int show(const std::vector<std::string>& args) {
    if (args.size() > 1)
        throw UsageError{"show takes at most one section"};
    Store store;
    const std::string what = args.empty() ? "" : args[0];
    struct Section {
        const char* name;
        void (*print)(Store&);
    };
    const Section sections[] = {{"connections", showConnections}, {"logins", showLogins},   {"mappings", showMappings},
                                {"queues", showQueues},           {"console", showConsole}, {"objects", showObjects}};
    bool shown = false;
    for (const auto& section : sections) {
        if (what.empty()) {
            // A blank line goes before every heading except the first.
            std::cout << (shown ? "\n" : "") << "[" << section.name << "]\n";
            section.print(store);
            shown = true;
        } else if (what == section.name) {
            section.print(store);
            shown = true;
        }
    }
    if (!shown)
        throw UsageError{"nothing to show called \"" + what + "\""};
    return 0;
}

int broadcast(const std::vector<std::string>& args) {
    std::string to, from, text;
    bool haveText = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option takes the next word only when one exists, so a trailing "--to" becomes the
        // message text. Any other word, including an unknown option, is the text, and a second
        // such word is an error. An empty --from is accepted.
        if (args[i] == "--to" && i + 1 < args.size())
            to = args[++i];
        else if (args[i] == "--from" && i + 1 < args.size())
            from = args[++i];
        else if (!haveText) {
            text = args[i];
            haveText = true;
        } else
            throw UsageError{"broadcast takes one message text"};
    }
    if (to.empty() || !haveText)
        throw UsageError{"broadcast needs --to USER and a message text"};
    Store store;
    // The user lookup and every insert run inside one store.transaction call, and the count the
    // lambda returns is the value handed back as queued.
    const int queued = store.transaction([&] {
        const auto user = findUser(store, to);
        // Only this workstation's connections (local = 1) of that user with auth_state above 0
        // receive the message, taken in reference order.
        const auto connections = store.query(
            "SELECT reference FROM connections WHERE local = 1 AND user_id = ?1 AND auth_state > 0 ORDER BY reference",
            {user.integer(0)});
        if (connections.empty())
            fail("User " + user.text(1) + " has no connection on this workstation");
        for (const auto& connection : connections)
            store.exec("INSERT INTO broadcast_messages(connection_reference, sender, message, sent) "
                       "VALUES(?1, ?2, ?3, ?4)",
                       {connection.integer(0), from, simnet::Value::blob(text), static_cast<long long>(time(nullptr))});
        return static_cast<int>(connections.size());
    });
    std::cout << "Queued for " << queued << " connection" << (queued == 1 ? "" : "s") << '\n';
    return 0;
}

int console(const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw UsageError{"console needs a server name"};
    Store store;
    // The server name must match exactly. Its messages then print oldest first by id, with sender
    // and text escaped.
    const auto server = store.queryOne("SELECT id FROM servers WHERE name = ?1", {args[0]});
    if (!server)
        fail("There is no server \"" + args[0] + "\"");
    for (const auto& row : store.query("SELECT sender, message FROM console_messages WHERE server_id = ?1 ORDER BY id",
                                       {server->integer(0)}))
        std::cout << printable(row.text(0)) << ": " << printable(row.text(1)) << '\n';
    return 0;
}

// Deletes every value the object has under this name, then inserts a single value at seq 0 when
// value is non-null. A null value leaves the attribute absent, and a multi-valued attribute
// collapses to one value.
void setAttribute(Store& store, std::int64_t object, const std::string& name, const std::string* value) {
    store.exec("DELETE FROM attributes WHERE object_id = ?1 AND name = ?2", {static_cast<long long>(object), name});
    if (value)
        store.exec("INSERT INTO attributes(object_id, name, seq, value) VALUES(?1, ?2, 0, ?3)",
                   {static_cast<long long>(object), name, *value});
}

int set(const std::vector<std::string>& args) {
    if (args.empty())
        throw UsageError{"set needs a switch"};
    const std::string& what = args[0];
    Store store;
    if (what == "server") {
        if (args.size() != 4 || args[2] != "reachable")
            throw UsageError{"usage: set server SERVER reachable yes|no"};
        const bool reachable = yesNo(args[3]);
        // The exec result passed back through transaction is compared with 0, so an update that
        // touches no row means no server has that name.
        if (store.transaction([&] {
                return store.exec("UPDATE servers SET reachable = ?1 WHERE name = ?2", {reachable, args[1]});
            }) == 0)
            fail("There is no server \"" + args[1] + "\"");
    } else if (what == "password-expired") {
        if (args.size() != 3)
            throw UsageError{"usage: set password-expired USER yes|no"};
        const bool expired = yesNo(args[2]);
        store.transaction([&] {
            const auto user = findUser(store, args[1]);
            // One second in the past, so the expiration time has already passed when it is read.
            // "no" removes the attribute entirely instead of writing a future time.
            const std::string when = std::to_string(std::time(nullptr) - 1);
            setAttribute(store, user.integer(0), "Password Expiration Time", expired ? &when : nullptr);
        });
    } else if (what == "grace-logins") {
        if (args.size() != 3)
            throw UsageError{"usage: set grace-logins USER N"};
        const long long count = number(args[2]);
        // The count must lie between 0 and 255 inclusive. A value such as 256 or -1 is a usage
        // error before the store is touched.
        if (count < 0 || count > 255)
            throw UsageError{"grace logins are 0 to 255"};
        store.transaction([&] {
            const auto user = findUser(store, args[1]);
            const std::string value = std::to_string(count);
            setAttribute(store, user.integer(0), "Login Grace Remaining", &value);
        });
    } else if (what == "slp") {
        if (args.size() != 2)
            throw UsageError{"usage: set slp yes|no"};
        const bool enabled = yesNo(args[1]);
        // The switch is kept as the setting "slp_enabled" with the value "1" or "0".
        store.transaction([&] { store.setSetting("slp_enabled", enabled ? "1" : "0"); });
    } else if (what == "fault") {
        if (args.size() != 3 || args[1].empty())
            throw UsageError{"usage: set fault OPERATION CODE"};
        const long long code = number(args[2]);
        // Codes are 32-bit; "0xFFFFFDA5" style unsigned spellings of negative codes are accepted.
        if (code < INT32_MIN || code > static_cast<long long>(UINT32_MAX))
            throw UsageError{"a code is a 32-bit number"};
        // The cast keeps the low 32 bits, so "0xFFFFFDA5" (4294966693) and "-603" both store -603.
        store.addFault(args[1], static_cast<int>(static_cast<std::uint32_t>(code)));
    } else {
        throw UsageError{"nothing to set called \"" + what + "\""};
    }
    return 0;
}

} // namespace

// Exit codes are 0 on success and 2 for usage errors, including no arguments at all, where the
// usage goes to standard output. Any bcpException or other std::exception gives 1.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-h" || args[0] == "--help") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    // The command word is dropped so each handler sees only its own arguments.
    args.erase(args.begin());
    try {
        if (command == "create")
            return create(args);
        if (command == "show")
            return show(args);
        if (command == "broadcast")
            return broadcast(args);
        if (command == "console")
            return console(args);
        if (command == "set")
            return set(args);
        throw UsageError{"unknown command \"" + command + "\""};
    } catch (const UsageError& e) {
        std::cerr << "simnet: " << e.message << "\n" << kUsage;
        return 2;
    } catch (const bcpException& e) {
        std::cerr << "simnet: " << e.getDescription() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "simnet: " << e.what() << '\n';
        return 1;
    }
}
