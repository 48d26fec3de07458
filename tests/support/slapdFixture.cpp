/*
 * Starts a private slapd for one test and supplies a local port that refuses connections.
 * SlapdServer writes a config and an LDIF into its temporary directory and loads them with
 * slapadd. It then launches slapd on random loopback ports until one instance both writes its pid
 * file and accepts a connection; stop() or the destructor terminates and reaps it. ClosedPort
 * binds a port the kernel chooses, without listening, and holds it until it is destroyed.
 */
#include "slapdFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tvctest {

namespace {

// Runs a program with an argument vector, its output into logFile; returns the child's pid.
pid_t spawn(const std::vector<std::string>& args, const std::string& logFile) {
    // The argument vector is built before fork, so the child only opens, duplicates and execs.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // O_APPEND lets slapadd and every slapd attempt add to the same log. If the log cannot be
        // opened, the child keeps this process's outputs.
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails; 127 makes waitFor report a nonzero status.
        _exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // -1 for a child ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused or failed connect gives false; the socket is closed either way.
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Whether the slapd with this pid wrote its pid file, which it does once it has bound its port.
bool holdsItsPort(const std::string& pidFile, pid_t pid) {
    std::string text = readFile(pidFile);
    // Trailing newlines and spaces are dropped, so "1234\n" matches pid 1234.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text == std::to_string(pid);
}

} // namespace

const char* SlapdServer::defaultLdif() {
    // Holds cn values with parentheses and an asterisk, an OU whose name contains a dot, a bob
    // under both Sales and Dev, and an alice under Dev that is an organizationalRole with no sn.
    return R"(dn: o=ACME
objectClass: organization
o: ACME

dn: ou=Sales,o=ACME
objectClass: organizationalUnit
ou: Sales

dn: ou=Dev,o=ACME
objectClass: organizationalUnit
ou: Dev

dn: ou=Lab,ou=Dev,o=ACME
objectClass: organizationalUnit
ou: Lab

dn: ou=R.D,o=ACME
objectClass: organizationalUnit
ou: R.D

dn: cn=alice,ou=Sales,o=ACME
objectClass: inetOrgPerson
cn: alice
sn: Smith

dn: cn=bob,ou=Sales,o=ACME
objectClass: inetOrgPerson
cn: bob
sn: Brown

dn: cn=carol (ext),ou=Sales,o=ACME
objectClass: inetOrgPerson
cn: carol (ext)
sn: Clark

dn: cn=star*user,ou=Sales,o=ACME
objectClass: inetOrgPerson
cn: star*user
sn: Star

dn: cn=bob,ou=Dev,o=ACME
objectClass: inetOrgPerson
cn: bob
sn: Baker

dn: cn=alice,ou=Dev,o=ACME
objectClass: organizationalRole
cn: alice

dn: cn=dave,ou=Lab,ou=Dev,o=ACME
objectClass: inetOrgPerson
cn: dave
sn: Davis

dn: cn=erin,ou=R.D,o=ACME
objectClass: inetOrgPerson
cn: erin
sn: Evans
)";
}

SlapdServer::SlapdServer() : SlapdServer(defaultLdif()) {}

SlapdServer::SlapdServer(const std::string& ldif) {
    const std::string conf = m_dir.file("slapd.conf");
    // slapadd writes into the directory the config names, so that directory must exist first.
    mkdir(m_dir.file("db").c_str(), 0700);
    // No access rules: everyone may read, nobody may write.
    writeFile(conf, "include /etc/ldap/schema/core.schema\n"
                    "include /etc/ldap/schema/cosine.schema\n"
                    "include /etc/ldap/schema/inetorgperson.schema\n"
                    "modulepath /usr/lib/ldap\n"
                    "moduleload back_mdb\n"
                    "pidfile " +
                        m_dir.file("slapd.pid") +
                        "\n"
                        "argsfile " +
                        m_dir.file("slapd.args") +
                        "\n"
                        "database mdb\n"
                        "maxsize 10485760\n"
                        "suffix \"o=ACME\"\n"
                        "directory " +
                        m_dir.file("db") +
                        "\n"
                        "index objectClass eq\n"
                        "index cn eq\n");
    writeFile(m_dir.file("data.ldif"), ldif);
    const std::string log = m_dir.file("slapd.log");
    // Loads the LDIF into the database before any slapd runs; a nonzero exit throws with the log's
    // text.
    if (waitFor(spawn({"/usr/sbin/slapadd", "-q", "-f", conf, "-l", m_dir.file("data.ldif")}, log)) != 0)
        throw std::runtime_error("slapadd failed: " + readFile(log));

    // slapd in the foreground as our child; a port that is taken makes it exit at once, so try another.
    // It writes its pid file only once it holds the port: until then whatever answers there is
    // another program's server (another test's slapd that chose the same port).
    const std::string pidFile = m_dir.file("slapd.pid");
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 20 && m_pid < 0; ++attempt) {
        // Ports from 20000 to 59999.
        const int port = 20000 + static_cast<int>(random() % 40000);
        // Removes the pid file left by a failed attempt, so the check below sees only this
        // child's.
        unlink(pidFile.c_str());
        const pid_t pid = spawn(
            {"/usr/sbin/slapd", "-f", conf, "-h", "ldap://127.0.0.1:" + std::to_string(port) + "/", "-d", "0"}, log);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG reaps an exited child without blocking. An exit means the port was taken, so
            // the next attempt picks another.
            if (waitpid(pid, &status, WNOHANG) == pid)
                break; // exited: port taken
            // The pid file shows that this slapd bound the port, and the connect shows that it is
            // listening; both must hold.
            if (holdsItsPort(pidFile, pid) && accepts(port)) {
                m_pid = pid;
                m_port = port;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A child still alive after the deadline is killed and reaped before the next port is
        // tried.
        if (m_pid < 0 && kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitFor(pid);
        }
    }
    // Twenty attempts without a running server end in an exception that carries the log.
    if (m_pid < 0)
        throw std::runtime_error("slapd did not start: " + readFile(log));
}

SlapdServer::~SlapdServer() {
    stop();
}

void SlapdServer::stop() {
    if (m_pid < 0)
        return;
    // SIGTERM, then wait for the exit. Setting m_pid to -1 makes a later stop() and the destructor
    // do nothing.
    kill(m_pid, SIGTERM);
    waitFor(m_pid);
    m_pid = -1;
}

std::string SlapdServer::uri() const {
    return "ldap://127.0.0.1:" + std::to_string(m_port) + "/";
}

ClosedPort::ClosedPort() {
    // The kernel's choice of a free port, kept bound: a connection finds no listener there.
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zero-initialised port makes bind take any free port, and getsockname reads back which
    // one.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        throw std::runtime_error("no local port could be held");
    // With no listen, a connect to this port is refused while the socket stays bound here.
    m_port = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort() {
    // Closing the socket frees the port for other programs.
    close(m_fd);
}

} // namespace tvctest
