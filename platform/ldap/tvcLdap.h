#pragma once

#include "absConnection.h"
#include "bcpException.h"
#include "vkIniRegister.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

// Finds the directory contexts of a user name in the LDAP servers that the
// client configuration names, so a user can log in without typing a context
// (or a tree). The settings are the per-user files the configuration dialogs
// write:
//   "LdapConf.ini" [Main]: "EnableLDAPContextlessLogin" (any text: on),
//     "EnableLDAPTreelessLogin", "EnableLDAPContextSearchScope", "Trees" and
//     "Servers" (names each followed by ";", servers in the order to ask them);
//   "LdapServerProperties.ini" [SERVER]: "SearchTimeout", "ConnectionTimeout"
//     (seconds; 0 means no limit), "UnecryptedPort" or, for LDAP over TLS,
//     "EcryptedPort" with "CertificateNameandLocation" (the CA certificate);
//   "LdapTreeProperties.ini" [TREE]: "Contexts" ("a;b;") and
//     "SearchContextAndSubtree" (any text: the whole subtree, else only the
//     objects directly in the context).
//
// Each record found carries a tree and a context. The context is the entry's
// parent written the directory's way, typed and dotted ("ou=Sales.o=ACME").
// The tree is the tree whose search contexts held the entry; it is only told
// when treeless login is on (otherwise the user names the tree) and the
// context search scope is on; in every other case it is "UNDEFINED TREE".
// Without a configured search context the server is searched from each of
// its naming contexts, through the whole subtree.
//
// Servers are bound to anonymously; the user name is escaped in the search
// filter, so no character of it widens the search.
class tvcLdap {
public:
    TVC_EXCEPTION;

    static constexpr const char* UndefinedTree = "UNDEFINED TREE";

    // Reads the settings of the user's settings folder ($HOME/.tarvex/tvc, or
    // the user's private fallback folder when that is missing).
    tvcLdap();
    // Reads the settings of the given folder.
    explicit tvcLdap(const std::string& settingsDirectory);
    ~tvcLdap();
    tvcLdap(const tvcLdap&) = delete;
    tvcLdap& operator=(const tvcLdap&) = delete;

    // The contexts of the user; an empty list when contextless login is off,
    // no server is configured, the name is empty, or nothing matches. With
    // askEveryServer false the servers are tried in their order and the first
    // one that answers gives the result; with true every server is asked and
    // the results are joined. A record found twice is listed once.
    // Throws Exception (the LDAP result code) when no server could be asked.
    std::list<absConnection> findContextNameFromObject(const std::string& userName, bool askEveryServer = false);

    std::string getSettingsDirectory() const { return m_register.getLocation(); }

    // "ou=Sales,o=ACME" -> "ou=Sales.o=ACME" (dots inside a value escaped with "\").
    static std::string contextFromDN(const std::string& dn);
    // A context as the settings hold it, dotted ("Sales.ACME", "OU=Sales.O=ACME")
    // or already an LDAP name ("ou=Sales,o=ACME"), as an LDAP name. Parts without
    // a type are organizational units, the last one the organization.
    static std::string dnFromContext(const std::string& context);
    // The search filter for a user name, the name escaped as a filter value.
    static std::string userFilter(const std::string& userName);

private:
    struct SearchBase {
        std::string tree; // the tree a match belongs to ("" while unknown)
        std::string dn;   // "" = each naming context of the server
        bool subtree = true;
    };
    struct ServerSettings {
        std::string uri;
        std::string caCertificate;
        bool tls = false;
        int searchTimeout = 20;
        int connectionTimeout = 5;
    };

    std::vector<SearchBase> searchBases() const;
    ServerSettings serverSettings(const std::string& server) const;
    std::string setting(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& defaultValue) const;

    vkIniRegister m_register;
};
