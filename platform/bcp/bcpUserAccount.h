#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace BCP {

// What the directory knows about a user that decides whether a login may
// happen: the password hash and the login attributes. Read from this
// thread's store; the clear password is only ever an argument.
//
// Attributes used (absent means "no restriction"):
//   "Login Disabled"               1: the account is disabled
//   "Login Expiration Time"        the account expires at this time
//   "Network Address Restriction"  one row per station address the user may log in from
//   "Login Allowed Time"           one row per local time window "HH:MM-HH:MM" (may wrap midnight)
//   "Login Maximum Simultaneous"   authenticated connections the user may hold at once
//   "Password Expiration Time"     the password expires at this time
//   "Login Grace Limit" / "Login Grace Remaining"   grace logins granted / left after expiry
class bcpUserAccount {
public:
    explicit bcpUserAccount(std::int64_t objectId);

    std::int64_t getObjectID() const { return m_objectId; }
    const std::string& getPasswordHash() const { return m_passwordHash; }
    // The hash alone, without the attributes.
    static std::string passwordHashOf(std::int64_t objectId);
    // The empty text is no password: it matches exactly where the account has none (no hash).
    static bool passwordMatches(const std::string& clear, const std::string& hash);

    // The code refusing a login from the station now (disabled, expired
    // account, station, time), or 0.
    int restriction(const std::string& station, std::time_t now) const;

    bool isPasswordExpired(std::time_t now) const;
    // For an expired password: PASSWORD_EXPIRED when no grace logins are
    // granted, GRACE_LOGINS_EXHAUSTED when all are used, else
    // PASSWORD_EXPIRED_GRACE_LOGIN (the login may stand on one). 0 when valid.
    int passwordExpiry(std::time_t now) const;
    int getGraceRemaining() const { return m_graceRemaining; }

    // 0 means unlimited.
    int getMaxSimultaneous() const { return m_maxSimultaneous; }
    // Authenticated connections of the user on every station, leaving out one connection.
    int authenticatedConnections(std::uint32_t exceptReference) const;

    // Takes one grace login (inside the caller's transaction).
    void useGraceLogin() const;

    // The yes/no attributes of a user: "Password Allow Change", "Password
    // Required", "Password Unique Required" and "Login Disabled" (letter case aside).
    static bool isFlag(const std::string& name);
    // One of them as every check and every reader takes it, so what is shown
    // of an account is what is enforced on it: "1", "yes", "true" or "on" is
    // yes, any other value no; a user without the attribute (or with an empty
    // value) has the default: the password may be changed and is required, it
    // need not be unique, and the account is not disabled.
    static bool flagOf(std::int64_t objectId, const std::string& name);

private:
    std::int64_t m_objectId = 0;
    std::string m_passwordHash;
    bool m_disabled = false;
    std::time_t m_accountExpires = 0;
    std::vector<std::string> m_allowedStations;
    std::vector<std::string> m_allowedTimes;
    int m_maxSimultaneous = 0;
    std::time_t m_passwordExpires = 0;
    int m_graceLimit = 0;
    int m_graceRemaining = 0;
};

} // namespace BCP
