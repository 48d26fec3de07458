/*
 * Finds the directory contexts that hold a given user name by asking the LDAP servers listed in
 * the configuration dialogs' ini files. Settings come through m_register from the user's settings
 * folder. findContextNameFromObject reloads them and takes its search bases from searchBases. For
 * each server it connects with the options from serverSettings, binds anonymously and searches
 * every base with the escaped filter from userFilter. contextFromDN turns each entry's DN into a
 * dotted context, and tree/context pairs already found are dropped. The OpenLDAP calls are
 * resolved once from the shared library, and unique_ptr deleters release what they return.
 */
#include "tvcLdap.h"

#include "CTrace.h"
#include "tvcSharedLibrary.h"
#include "tvcStringUtils.h"

#include <ldap.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#define TVC_LDAP_TRACE(method) CTrace::Debug("tvcLdap::%s File:[%s] Line:[%d]", method, __FILE__, __LINE__)

namespace {

// The ini files written by the configuration dialogs. MainSection holds the global switches and
// the lists of servers and trees.
const char* const ConfFile = "LdapConf.ini";
const char* const ServerFile = "LdapServerProperties.ini";
const char* const TreeFile = "LdapTreeProperties.ini";
const char* const MainSection = "Main";

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only a real folder counts, not a symbolic link (lstat). It must be owned by the effective user
// and closed to group and others, so a folder another user made in a shared temporary directory is
// never used.
bool isPrivateDirectoryOfUser(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// HOME first, then the password entry of the real user, and "/" when neither names a folder.
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/";
}

// Where the configuration dialogs keep their files: the settings folder, or the
// private folder they fall back to when the settings folder cannot be made.
std::string userSettingsDirectory() {
    const std::string settings = homeDirectory() + "/.tarvex/tvc";
    if (isDirectory(settings))
        return settings;
    // For uid 1000 with TMPDIR unset the fallback is "/tmp/tarvex-tvc-1000". When that is not this
    // user's private folder, the missing settings path is returned anyway, and the register then
    // answers only defaults.
    const char* tmp = std::getenv("TMPDIR");
    const std::string fallback =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarvex-tvc-" + std::to_string(geteuid());
    return isPrivateDirectoryOfUser(fallback) ? fallback : settings;
}

// OpenLDAP's calls, looked up in the library when the first lookup needs them.
struct LdapCalls {
    // Each pointer has the exact type of the ldap.h function it is resolved to, so every call
    // through it is type-checked.
    decltype(&ldap_initialize) initialize = nullptr;
    decltype(&ldap_unbind_ext_s) unbind_ext_s = nullptr;
    decltype(&ldap_set_option) set_option = nullptr;
    decltype(&ldap_sasl_bind_s) sasl_bind_s = nullptr;
    decltype(&ldap_search_ext_s) search_ext_s = nullptr;
    decltype(&ldap_first_entry) first_entry = nullptr;
    decltype(&ldap_next_entry) next_entry = nullptr;
    decltype(&ldap_get_dn) get_dn = nullptr;
    decltype(&ldap_get_values_len) get_values_len = nullptr;
    decltype(&ldap_str2dn) str2dn = nullptr;
    decltype(&ldap_err2string) err2string = nullptr;
    decltype(&ldap_msgfree) msgfree = nullptr;
    decltype(&ldap_memfree) memfree = nullptr;
    decltype(&ldap_value_free_len) value_free_len = nullptr;
    decltype(&ldap_dnfree) dnfree = nullptr;
    std::string error; // "" when every call was found
};

// Throws when the library or one of its calls is missing.
const LdapCalls& ldapCalls() {
    // A function-local static, so it is resolved once, on first use, even with concurrent callers.
    // The library object is static as well and lives as long as the pointers taken from it.
    static const LdapCalls calls = [] {
        static tvcSharedLibrary library(TVC_LDAP_SONAME);
        LdapCalls c;
        library.resolve(c.initialize, "ldap_initialize");
        library.resolve(c.unbind_ext_s, "ldap_unbind_ext_s");
        library.resolve(c.set_option, "ldap_set_option");
        library.resolve(c.sasl_bind_s, "ldap_sasl_bind_s");
        library.resolve(c.search_ext_s, "ldap_search_ext_s");
        library.resolve(c.first_entry, "ldap_first_entry");
        library.resolve(c.next_entry, "ldap_next_entry");
        library.resolve(c.get_dn, "ldap_get_dn");
        library.resolve(c.get_values_len, "ldap_get_values_len");
        library.resolve(c.str2dn, "ldap_str2dn");
        library.resolve(c.err2string, "ldap_err2string");
        library.resolve(c.msgfree, "ldap_msgfree");
        library.resolve(c.memfree, "ldap_memfree");
        library.resolve(c.value_free_len, "ldap_value_free_len");
        library.resolve(c.dnfree, "ldap_dnfree");
        c.error = library.error();
        return c;
    }();
    // Checked on every call, not only the first, so each later lookup after a failed load throws
    // again instead of calling through null pointers.
    if (!calls.error.empty()) {
        CTrace::Error("tvcLdap: %s", calls.error.c_str());
        throw tvcLdap::Exception("The directory client library is not usable: " + calls.error, LDAP_LOCAL_ERROR,
                                 __FILE__, __LINE__, "Undefined");
    }
    return calls;
}

// unique_ptr deleters that return each resource through its matching OpenLDAP free call. They can
// only run on resources the resolved calls produced, so ldapCalls() succeeds inside them.
struct LdapUnbind {
    void operator()(LDAP* ld) const { ldapCalls().unbind_ext_s(ld, nullptr, nullptr); }
};
struct MessageFree {
    void operator()(LDAPMessage* m) const { ldapCalls().msgfree(m); }
};
struct MemFree {
    void operator()(char* p) const { ldapCalls().memfree(p); }
};
struct ValuesFree {
    void operator()(berval** v) const { ldapCalls().value_free_len(v); }
};
struct DnFree {
    void operator()(LDAPDN dn) const { ldapCalls().dnfree(dn); }
};

using LdapHandle = std::unique_ptr<LDAP, LdapUnbind>;
using Message = std::unique_ptr<LDAPMessage, MessageFree>;

// Codes after which the server is of no further use for this lookup.
bool isServerFailure(int rc) {
    // After these codes the lookup gives up on this server and moves to the next one. Any other
    // search error skips only the base being searched.
    return rc == LDAP_SERVER_DOWN || rc == LDAP_CONNECT_ERROR || rc == LDAP_TIMEOUT || rc == LDAP_UNAVAILABLE ||
           rc == LDAP_BUSY || rc == LDAP_UNWILLING_TO_PERFORM || rc == LDAP_LOCAL_ERROR;
}

// Host names and addresses only; anything else would change the meaning of the URI.
bool isPlainHost(const std::string& host) {
    // Only letters, digits, '.', '-', '_' and ':' are allowed, ':' for IPv6 addresses that
    // serverSettings brackets. A '/', '@' or '?' would add a path, user or query to the URI built
    // from it.
    if (host.empty())
        return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':'))
            return false;
    return true;
}

// A timeval of whole seconds, the form the LDAP time-out options take.
struct timeval seconds(int value) {
    struct timeval tv {};
    tv.tv_sec = value;
    return tv;
}

// Thrown and caught only inside the per-server loop. It carries the LDAP code and its text, which
// the catch records before trying the next server.
class ServerFailure {
public:
    ServerFailure(int code, std::string text) : m_code(code), m_text(std::move(text)) {}
    int code() const { return m_code; }
    const std::string& text() const { return m_text; }

private:
    int m_code;
    std::string m_text;
};

} // namespace

tvcLdap::tvcLdap() : tvcLdap(userSettingsDirectory()) {}

tvcLdap::tvcLdap(const std::string& settingsDirectory) {
    TVC_LDAP_TRACE("tvcLdap");
    // The files belong to the configuration dialogs; a missing folder just means no settings.
    m_register.setLocation(settingsDirectory, false);
}

tvcLdap::~tvcLdap() {
    TVC_LDAP_TRACE("~tvcLdap");
}

// Every setting is read from the register's cache, which findContextNameFromObject refreshes with
// reinit at the start of each lookup.
std::string tvcLdap::setting(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& defaultValue) const {
    return m_register.getItemByPath(file, section, key, defaultValue);
}

std::string tvcLdap::userFilter(const std::string& userName) {
    // RFC 4515: the characters that would end or widen the assertion value, as \XX.
    static const char hex[] = "0123456789abcdef";
    std::string value;
    for (unsigned char c : userName) {
        // Each '*', '(', ')', '\' and NUL byte becomes '\' plus two lowercase hex digits, so "a*b"
        // gives "(&(objectClass=person)(cn=a\2ab))". Other bytes, UTF-8 included, pass unchanged.
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') {
            value += '\\';
            value += hex[c >> 4];
            value += hex[c & 0x0f];
        } else {
            value += static_cast<char>(c);
        }
    }
    return "(&(objectClass=person)(cn=" + value + "))";
}

std::string tvcLdap::contextFromDN(const std::string& dn) {
    LDAPDN parsed = nullptr;
    // A DN that does not parse gives "", which the caller skips.
    if (ldapCalls().str2dn(dn.c_str(), &parsed, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS || parsed == nullptr)
        return std::string();
    // Owned from here on, so every return frees the parsed DN.
    std::unique_ptr<LDAPRDN, DnFree> owner(parsed);
    std::string context;
    // The first name part is the object itself; its container follows.
    for (int i = 1; parsed[i] != nullptr; ++i) {
        if (!context.empty())
            context += '.';
        for (int j = 0; parsed[i][j] != nullptr; ++j) {
            const LDAPAVA* ava = parsed[i][j];
            if (j > 0)
                context += '+';
            context.append(ava->la_attr.bv_val, ava->la_attr.bv_len);
            context += '=';
            for (ber_len_t k = 0; k < ava->la_value.bv_len; ++k) {
                const char c = ava->la_value.bv_val[k];
                if (c == '.' || c == '\\')
                    context += '\\';
                context += c;
            }
        }
    }
    return context;
}

std::string tvcLdap::dnFromContext(const std::string& context) {
    // A text holding both ',' and '=' is taken to be an LDAP DN already and returned unchanged.
    if (context.find(',') != std::string::npos && context.find('=') != std::string::npos)
        return context;
    // Split at the dots that are not escaped; an escape keeps the next character as it is.
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i < context.size(); ++i) {
        const char c = context[i];
        // A backslash at the very end has no next character and is kept as a literal backslash.
        if (c == '\\' && i + 1 < context.size()) {
            part += context[++i];
        } else if (c == '.') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);

    std::string dn;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string piece = Trim(parts[i]);
        if (piece.empty())
            continue;
        // A bare name gets "o=" when it is the last part and "ou=" otherwise: "Sales.Acme" gives
        // "ou=Sales,o=Acme", and "a\.b.Acme" gives "ou=a.b,o=Acme".
        if (piece.find('=') == std::string::npos)
            piece = (i + 1 == parts.size() ? "o=" : "ou=") + piece;
        // A comma inside a value must not split the LDAP name.
        std::string escaped;
        const std::size_t equals = piece.find('=');
        escaped = piece.substr(0, equals + 1);
        // Only the value after the first '=' is escaped; the attribute name is copied as written.
        // "ou=R&D, East" becomes "ou=R&D\, East".
        for (std::size_t k = equals + 1; k < piece.size(); ++k) {
            if (piece[k] == ',' || piece[k] == '+' || piece[k] == ';' || piece[k] == '"' || piece[k] == '<' ||
                piece[k] == '>' || piece[k] == '\\')
                escaped += '\\';
            escaped += piece[k];
        }
        if (!dn.empty())
            dn += ',';
        dn += escaped;
    }
    return dn;
}

std::vector<tvcLdap::SearchBase> tvcLdap::searchBases() const {
    std::vector<SearchBase> bases;
    // Any non-empty value turns a switch on, "0" included. Each tree in the ';'-separated Trees
    // list names an upper-cased section of the tree file. That section's Contexts become bases
    // searched one level deep, or as whole subtrees when SearchContextAndSubtree is set.
    if (!setting(ConfFile, MainSection, "EnableLDAPContextSearchScope", "").empty()) {
        for (const std::string& tree : SplitCommaDelimitedString(setting(ConfFile, MainSection, "Trees", ""), ';')) {
            const std::string section = ConvertToUpper(tree);
            const bool subtree = !setting(TreeFile, section, "SearchContextAndSubtree", "").empty();
            for (const std::string& context :
                 SplitCommaDelimitedString(setting(TreeFile, section, "Contexts", ""), ';'))
                bases.push_back(SearchBase{section, dnFromContext(context), subtree});
        }
    }
    // Without configured bases, one empty base stands for every naming context the server
    // announces, each searched as a subtree.
    if (bases.empty())
        bases.push_back(SearchBase{std::string(), std::string(), true});
    return bases;
}

tvcLdap::ServerSettings tvcLdap::serverSettings(const std::string& server) const {
    const std::string section = ConvertToUpper(server);
    ServerSettings s;
    // Timeouts default to 20 s for searches and 5 s for connecting. A value that is not a number
    // becomes 0, which turns the limit off.
    s.searchTimeout = static_cast<int>(ConvertToLongInt(setting(ServerFile, section, "SearchTimeout", "20")));
    s.connectionTimeout = static_cast<int>(ConvertToLongInt(setting(ServerFile, section, "ConnectionTimeout", "5")));
    std::string port = setting(ServerFile, section, "EcryptedPort", "");
    s.tls = !port.empty();
    if (s.tls)
        s.caCertificate = setting(ServerFile, section, "CertificateNameandLocation", "");
    else
        port = setting(ServerFile, section, "UnecryptedPort", "389");
    std::string host = ConvertToLower(server);
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    s.uri = std::string(s.tls ? "ldaps://" : "ldap://") + host + ":" + std::to_string(ConvertToLongInt(port));
    return s;
}

std::list<absConnection> tvcLdap::findContextNameFromObject(const std::string& userName, bool askEveryServer) {
    TVC_LDAP_TRACE("findContextNameFromObject");
    std::list<absConnection> found;
    // Rereads the ini files, so settings the dialogs saved since the last lookup take effect.
    m_register.reinit();
    // An empty name or disabled contextless login returns an empty list without contacting any
    // server.
    if (userName.empty() || setting(ConfFile, MainSection, "EnableLDAPContextlessLogin", "").empty())
        return found;
    const std::vector<std::string> servers =
        SplitCommaDelimitedString(setting(ConfFile, MainSection, "Servers", ""), ';');
    if (servers.empty())
        return found;
    // A missing client library is one clear error rather than a failure per server.
    ldapCalls();

    const bool treeless = !setting(ConfFile, MainSection, "EnableLDAPTreelessLogin", "").empty();
    const std::vector<SearchBase> bases = searchBases();
    const std::string filter = userFilter(userName);
    // Tree and context pairs already returned, so a context found by several servers or bases is
    // listed once.
    std::set<std::pair<std::string, std::string>> seen;
    bool answered = false;
    int lastCode = LDAP_SERVER_DOWN;
    std::string failures;

    for (const std::string& server : servers) {
        try {
            // A name that is not a plain host is refused before it can become part of a URI.
            if (!isPlainHost(server))
                throw ServerFailure(LDAP_PARAM_ERROR, "not a host name");
            const ServerSettings settings = serverSettings(server);
            CTrace::Debug("LDAP server [%s]", settings.uri.c_str());

            LDAP* raw = nullptr;
            // This only sets up the handle. The connection is made by the bind below, so
            // connection errors surface there.
            int rc = ldapCalls().initialize(&raw, settings.uri.c_str());
            if (rc != LDAP_SUCCESS)
                throw ServerFailure(rc, ldapCalls().err2string(rc));
            LdapHandle ld(raw);
            const int version = LDAP_VERSION3;
            ldapCalls().set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
            // Referrals are not followed, so only the configured server answers.
            ldapCalls().set_option(ld.get(), LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
            // The connection time-out bounds both the network connect and the synchronous bind
            // that follows.
            if (settings.connectionTimeout > 0) {
                const struct timeval tv = seconds(settings.connectionTimeout);
                ldapCalls().set_option(ld.get(), LDAP_OPT_NETWORK_TIMEOUT, &tv);
                ldapCalls().set_option(ld.get(), LDAP_OPT_TIMEOUT, &tv);
            }
            if (settings.tls) {
                // Only a server whose certificate checks out gets to answer.
                const int demand = LDAP_OPT_X_TLS_DEMAND;
                ldapCalls().set_option(ld.get(), LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
                if (!settings.caCertificate.empty())
                    ldapCalls().set_option(ld.get(), LDAP_OPT_X_TLS_CACERTFILE, settings.caCertificate.c_str());
                // Applies the TLS options set on this handle by creating a new TLS context for it.
                const int newContext = 0;
                ldapCalls().set_option(ld.get(), LDAP_OPT_X_TLS_NEWCTX, &newContext);
            }

            // An empty simple bind, that is an anonymous one; the lookup sends no credentials.
            berval anonymous{0, nullptr};
            rc = ldapCalls().sasl_bind_s(ld.get(), nullptr, LDAP_SASL_SIMPLE, &anonymous, nullptr, nullptr, nullptr);
            if (rc != LDAP_SUCCESS)
                throw ServerFailure(rc, ldapCalls().err2string(rc));
            if (settings.connectionTimeout > 0) {
                // The connection time-out covered the bind; searches have their own.
                const struct timeval none { - 1, 0 };
                ldapCalls().set_option(ld.get(), LDAP_OPT_TIMEOUT, &none);
            }
            const struct timeval searchLimit = seconds(settings.searchTimeout);
            // A search time-out of 0 or less passes a null pointer, so the client sets no time
            // limit.
            const struct timeval* limit = settings.searchTimeout > 0 ? &searchLimit : nullptr;

            // Requests only the named attribute and owns the result at once, so it is freed even
            // when the lambda throws. Server failures throw and end this server. Size or time
            // limit codes keep the entries already received. Any other error is traced and returns
            // an empty Message, so only this base is skipped.
            auto search = [&](const std::string& base, int scope, const std::string& searchFilter,
                              const char* attribute) -> Message {
                char* attributes[] = {const_cast<char*>(attribute), nullptr};
                LDAPMessage* result = nullptr;
                const int code = ldapCalls().search_ext_s(ld.get(), base.c_str(), scope, searchFilter.c_str(),
                                                          attributes, 0, nullptr, nullptr,
                                                          const_cast<struct timeval*>(limit), LDAP_NO_LIMIT, &result);
                Message owned(result);
                if (isServerFailure(code))
                    throw ServerFailure(code, ldapCalls().err2string(code));
                if (code != LDAP_SUCCESS && code != LDAP_SIZELIMIT_EXCEEDED && code != LDAP_TIMELIMIT_EXCEEDED) {
                    // A configured context that the server does not hold finds nothing.
                    CTrace::Warning("LDAP search below [%s] failed: %s", base.c_str(), ldapCalls().err2string(code));
                    return Message();
                }
                return owned;
            };

            // Reads the namingContexts values of the root DSE (empty base, base scope), the tops
            // of the trees the server holds. When none come back the list is empty and this base
            // searches nothing.
            auto namingContexts = [&]() {
                std::vector<std::string> names;
                Message rootDse = search("", LDAP_SCOPE_BASE, "(objectClass=*)", "namingContexts");
                if (!rootDse)
                    return names;
                LDAPMessage* entry = ldapCalls().first_entry(ld.get(), rootDse.get());
                if (entry == nullptr)
                    return names;
                std::unique_ptr<berval*, ValuesFree> values(
                    ldapCalls().get_values_len(ld.get(), entry, "namingContexts"));
                for (berval** v = values.get(); v != nullptr && *v != nullptr; ++v)
                    names.emplace_back((*v)->bv_val, (*v)->bv_len);
                return names;
            };

            std::list<absConnection> fromServer;
            for (const SearchBase& base : bases) {
                std::vector<std::string> dns;
                if (base.dn.empty())
                    dns = namingContexts();
                else
                    dns.push_back(base.dn);
                for (const std::string& dn : dns) {
                    Message result =
                        search(dn, base.subtree ? LDAP_SCOPE_SUBTREE : LDAP_SCOPE_ONELEVEL, filter, LDAP_NO_ATTRS);
                    if (!result)
                        continue;
                    for (LDAPMessage* entry = ldapCalls().first_entry(ld.get(), result.get()); entry != nullptr;
                         entry = ldapCalls().next_entry(ld.get(), entry)) {
                        // The DN string belongs to the caller until memfree. An entry without one
                        // is skipped.
                        std::unique_ptr<char, MemFree> entryDn(ldapCalls().get_dn(ld.get(), entry));
                        if (!entryDn)
                            continue;
                        const std::string context = contextFromDN(entryDn.get());
                        if (context.empty())
                            continue;
                        absConnection record;
                        // With treeless login each record keeps the tree of the base that found
                        // it; otherwise, or for the default base, it gets UndefinedTree.
                        record.setTree(treeless && !base.tree.empty() ? base.tree : UndefinedTree);
                        record.setContext(context);
                        fromServer.push_back(record);
                    }
                }
            }
            // Records are merged only after this server got through every base. A failure part-way
            // through discards what it had found.
            answered = true;
            for (const absConnection& record : fromServer)
                if (seen.insert({record.getTree(), record.getContext()}).second)
                    found.push_back(record);
            // Without askEveryServer the first server that answers ends the lookup, even when it
            // found nothing.
            if (!askEveryServer)
                break;
        } catch (const ServerFailure& failure) {
            CTrace::Warning("LDAP server [%s] could not be asked: %s", server.c_str(), failure.text().c_str());
            lastCode = failure.code();
            // Builds "server: text" entries joined by "; " for the message thrown when no server
            // answers.
            failures += (failures.empty() ? "" : "; ") + server + ": " + failure.text();
        }
    }
    // Throws only when every server failed. A server that answered without a match still yields an
    // empty list.
    if (!answered)
        throw Exception("No directory server could be asked for the user's context (" + failures + ")", lastCode,
                        __FILE__, __LINE__, "Undefined");
    CTrace::Debug("LDAP lookup found %zu context(s)", found.size());
    return found;
}
