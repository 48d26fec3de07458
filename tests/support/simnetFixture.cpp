/*
 * Builds a temporary simulated network for one test and runs outside programs against it. SimNet's
 * constructor points TVC_SYSROOT at its temporary root, then writes the network from a JSON
 * description under networkDirectory(); every path helper comes from root() through path().
 * store() opens a Store lazily, and makeFirstSchema requires that none is open yet. run() spawns a
 * program with its output captured to files. LockHolder keeps a sqlite3 shell holding a lock of a
 * database through a pipe until release().
 */
#include "simnetFixture.h"

#include "simnetCreateNetwork.h"
#include "simnetDescription.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tvctest {

namespace {

// The network a default SimNet builds, as the header lists it.
const char* const kDefaultDescription = R"JSON({
  "crypt_cost": 1,
  "workstation": { "address": "10.1.0.15" },
  "discovery": { "slp": true },
  "trees": [ {
    "name": "ACME", "default_context": "Sales.Acme",
    "objects": [
      { "name": "Acme", "class": "Organization", "login_script": "WRITE \"Welcome to Acme\"",
        "attribute_rights": [ { "trustee": "admin.Acme", "attribute": "[All Attributes Rights]", "rights": "S" } ] },
      { "name": "Sales.Acme", "class": "Organizational Unit" },
      { "name": "admin.Acme", "class": "User", "password": "admin-pw", "full_name": "Administrator" },
      { "name": "alice.Sales.Acme", "class": "User", "password": "alice-pw", "full_name": "Alice Smith",
        "email": "alice@acme.example",
        "login_script": "WRITE \"Hello %LOGIN_NAME\"\nMAP ROOT H:=FS1/DATA:home/alice\n",
        "attribute_rights": [ { "trustee": "alice.Sales.Acme", "attribute": "Login Script", "rights": "RW" } ] },
      { "name": "bob.Sales.Acme", "class": "User", "password": "bob-pw", "password_expired": true,
        "grace_logins_limit": 6, "grace_logins": 2 },
      { "name": "carol.Sales.Acme", "class": "User", "password": "carol-pw", "disabled": true },
      { "name": "dave.Sales.Acme", "class": "User", "password": "dave-pw", "allowed_addresses": ["10.9.9.9"] },
      { "name": "erin.Sales.Acme", "class": "User", "password": "erin-pw", "max_connections": 1 },
      { "name": "frank.Sales.Acme", "class": "User", "password": "frank-pw", "password_minimum_length": 6,
        "password_unique_required": true, "previous_passwords": ["frank-old"] },
      { "name": "Team.Sales.Acme", "class": "Group", "members": ["alice.Sales.Acme", "bob.Sales.Acme"] }
    ] } ],
  "servers": [
    { "name": "FS1", "tree": "ACME", "context": "Acme", "address": "10.1.0.1", "default_context": "Sales.Acme",
      "volumes": [
        { "name": "SYS", "number": 0 },
        { "name": "DATA", "number": 1,
          "files": [
            { "path": "public/readme.txt", "content": "Read me" },
            { "path": "sales/report.txt", "content": "Q1" },
            { "path": "home/alice", "directory": true, "owner": "alice.Sales.Acme" } ],
          "deleted": [ { "path": "sales/old.txt", "content": "old bytes", "deleted_by": "alice.Sales.Acme" } ],
          "trustees": [
            { "path": "public", "object": "Team.Sales.Acme", "rights": "RF" },
            { "path": "home/alice", "object": "alice.Sales.Acme", "rights": "RWCEMF" },
            { "path": "sales", "object": "alice.Sales.Acme", "rights": "RWCEF" },
            { "path": "", "object": "admin.Acme", "rights": "S" } ] } ] },
    { "name": "FS2", "tree": "ACME", "address": "10.1.0.2", "reachable": false,
      "volumes": [ { "name": "SYS", "number": 0 } ] } ]
})JSON";

} // namespace

SimNet::SimNet() : SimNet(kDefaultDescription) {}

SimNet::SimNet(const std::string& descriptionJson)
    : m_sysroot("TVC_SYSROOT", m_root.path().c_str()), m_cost("TVC_SIMNET_CRYPT_COST", "1") {
    simnet::createNetwork(simnet::loadDescription(descriptionJson), networkDirectory(), false);
}

SimNet::~SimNet() {
    // Closes the store in the destructor body, before the environment variables are put back and
    // the temporary root is destroyed.
    m_store.reset();
}

const char* SimNet::defaultDescription() {
    return kDefaultDescription;
}

std::string SimNet::sampleDescription() {
    return readFile(TVC_SOURCE_DIR "/data/sample-network.json");
}

std::string SimNet::toolPath() {
    return SIMNET_TOOL;
}

std::string SimNet::path(const std::string& absolutePath) const {
    // An absolute path is appended as it is, and a relative one gets a slash first. With root
    // /tmp/r, both "/etc/x" and "etc/x" give /tmp/r/etc/x, and an empty path gives /tmp/r/.
    if (!absolutePath.empty() && absolutePath.front() == '/')
        return root() + absolutePath;
    return root() + "/" + absolutePath;
}

std::string SimNet::networkDirectory() const {
    return path("/var/opt/tarvex/simnet");
}

std::string SimNet::databasePath() const {
    return simnet::Store::databasePath(networkDirectory());
}

std::string SimNet::volumeRoot(const std::string& server, const std::string& volume) const {
    return networkDirectory() + "/volumes/" + simnet::Store::folderName(server) + "/" +
           simnet::Store::folderName(volume);
}

simnet::Store& SimNet::store() {
    // Opened on the first call and kept for the object's life, so every caller shares one store.
    if (!m_store)
        m_store = std::make_unique<simnet::Store>(networkDirectory());
    return *m_store;
}

void SimNet::makeFirstSchema() {
    if (m_store)
        throw std::logic_error("SimNet::makeFirstSchema: the network is already open here");
    {
        // Opening a network of the current schema changes nothing, so this store sees it as it was made.
        simnet::Store current(networkDirectory());
        // The three changes run in one transaction. The enclosing scope closes this store before
        // the file mode is changed.
        current.transaction([&] {
            current.exec("DROP TABLE attribute_rights");
            current.exec("DELETE FROM settings WHERE key IN ('database_id', 'volumes_kept_to_owner')");
            current.exec("UPDATE settings SET value = '1' WHERE key = 'schema_version'");
        });
    }
    // Runs after the store is closed; 0644 lets every user read the database file.
    if (::chmod(databasePath().c_str(), 0644) != 0)
        throw std::runtime_error("SimNet::makeFirstSchema: cannot make the database readable by everybody");
}

SimNet::ToolResult SimNet::runTool(const std::vector<std::string>& args) const {
    return run(toolPath(), args);
}

SimNet::ToolResult SimNet::run(const std::string& program, const std::vector<std::string>& args) {
    // The capture directory lives until this function returns, after both files have been read
    // back.
    TempDir capture;
    const std::string outPath = capture.file("out");
    const std::string errPath = capture.file("err");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // An argument vector of pointers into argv's strings, ended by a null pointer; argv must
    // outlive the spawn.
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdin is /dev/null, so a tool that reads input gets end of file instead of
    // inheriting this process's stdin. Its stdout and stderr go to fresh files that only this user
    // can read.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno; nonzero means there is no
    // child to wait for.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    ToolResult result;
    // When the program never started, status stays -1 and out stays empty.
    if (rc != 0) {
        result.err = "cannot start " + program;
        return result;
    }
    int status = 0;
    // Retried only when a signal interrupts the wait. The output files are read only after the
    // child has exited, so they are complete.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports -1, the same as one that never started.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

LockHolder::LockHolder(const std::string& databasePath, const char* statements) {
    int input[2], output[2];
    // Both pipes are close-on-exec. The dup2 actions give the child copies on 0 and 1 without that
    // flag, so sqlite3 keeps only those ends.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("LockHolder: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string path = databasePath;
    char* argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>("-batch"), const_cast<char*>(path.c_str()),
                    nullptr};
    const int spawned = ::posix_spawnp(&m_pid, "sqlite3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // The parent closes the child's ends so that reading output sees end of file once the shell
    // exits. It keeps only the write end of input, which release() closes.
    m_input = input[1];
    if (spawned != 0) {
        ::close(output[0]);
        throw std::runtime_error("LockHolder: cannot start sqlite3");
    }
    // The shell says "held" once the statements before it have run.
    // It stops at the first error, so "held" is never said for a lock it did not get.
    const std::string script = ".bail on\n.timeout 10000\n" + std::string(statements) + "\n.print held\n";
    // The whole script goes in one write. .timeout lets the shell wait up to 10000 ms for a lock
    // another process holds before it fails.
    if (::write(m_input, script.data(), script.size()) != static_cast<ssize_t>(script.size()))
        throw std::runtime_error("LockHolder: cannot talk to sqlite3");
    std::string said;
    char c;
    // Reads one byte at a time until "held\n" appears or the shell closes its output. Anything
    // said before, such as an error, is kept for the exception.
    while (said.find("held\n") == std::string::npos && ::read(output[0], &c, 1) == 1)
        said += c;
    ::close(output[0]);
    if (said.find("held\n") == std::string::npos)
        throw std::runtime_error("LockHolder: sqlite3 did not take the lock: " + said);
}

LockHolder::~LockHolder() {
    release();
}

void LockHolder::release() {
    if (m_input >= 0) {
        ::close(m_input); // the end of its input ends the shell, and its transaction with it
        m_input = -1;
    }
    // Reaps the shell, so the lock is gone when release returns. Both fields are reset, so the
    // destructor after an explicit release does nothing.
    if (m_pid > 0) {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
}

} // namespace tvctest
