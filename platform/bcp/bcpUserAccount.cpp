/*
 * Loads a user's password hash and login attributes from the network store once, then answers
 * login checks from those loaded values: whether the account, station and time of day allow a
 * login, and what an expired password and the grace logins allow. Connection counts, flag values
 * and the grace-count update go to the store on each call instead. The flag defaults sit in one
 * table, so every reader and check takes the same value for an absent flag.
 */
#include "bcpUserAccount.h"

#include "bcpErrorCodes.h"
#include "bcpNetwork.h"
#include "simnetPassword.h"
#include "simnetStore.h"
#include "tvcStringUtils.h"

#include <cstdio>
#include <map>

namespace BCP {

namespace {

// Minutes after midnight of "HH:MM", or -1.
int minutesOf(const std::string& text) {
    int hours = 0, minutes = 0;
    char extra = 0;
    // The trailing %c turns trailing text into a third conversion, so "08:30x" gives 3 and is
    // refused, while "8:5" gives 2 and is 485.
    if (std::sscanf(text.c_str(), "%d:%d%c", &hours, &minutes, &extra) != 2)
        return -1;
    // Hour 24 is accepted so that a window can end at midnight: "24:00" is 1440, past every minute
    // a day has (0 to 1439).
    if (hours < 0 || hours > 24 || minutes < 0 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

bool insideWindow(const std::string& window, int now) {
    const std::string::size_type dash = window.find('-');
    if (dash == std::string::npos)
        return false;
    const int from = minutesOf(Trim(window.substr(0, dash)));
    const int to = minutesOf(Trim(window.substr(dash + 1)));
    if (from < 0 || to < 0)
        return false;
    // The end minute is left out. "22:00-06:00" wraps midnight (1320 > 360): 23:00 (1380) and
    // 05:00 (300) are inside, and 12:00 (720) is not. Equal ends make an empty window.
    return from <= to ? (now >= from && now < to) : (now >= from || now < to);
}

// The yes/no attributes, lower-cased, with what a user without one has.
const std::map<std::string, bool>& flagDefaults() {
    // The keys are lower-case because each look-up lower-cases the name first.
    static const std::map<std::string, bool> defaults = {{"password allow change", true},
                                                         {"password required", true},
                                                         {"password unique required", false},
                                                         {"login disabled", false}};
    return defaults;
}

} // namespace

bcpUserAccount::bcpUserAccount(std::int64_t objectId) : m_objectId(objectId) {
    simnet::Store& store = bcpNetwork::store();
    m_passwordHash = passwordHashOf(objectId);
    // Rows come in name and sequence order. For a single-valued attribute, a later row overwrites
    // an earlier one; station and time rows accumulate.
    for (const simnet::Row& row :
         store.query("SELECT name, value FROM attributes WHERE object_id = ?1 ORDER BY name, seq", {objectId})) {
        // Names are matched lower-cased, so letter case in the directory does not matter. Names
        // not listed here are ignored.
        const std::string name = ConvertToLower(row.text("name"));
        const std::string value = Trim(row.text("value"));
        if (name == "login disabled")
            m_disabled = ConvertToBool(value);
        else if (name == "login expiration time")
            m_accountExpires = ConvertToLongInt(value);
        else if (name == "network address restriction")
            m_allowedStations.push_back(value);
        else if (name == "login allowed time")
            m_allowedTimes.push_back(value);
        else if (name == "login maximum simultaneous")
            m_maxSimultaneous = static_cast<int>(ConvertToLongInt(value));
        else if (name == "password expiration time")
            m_passwordExpires = ConvertToLongInt(value);
        else if (name == "login grace limit")
            m_graceLimit = static_cast<int>(ConvertToLongInt(value));
        else if (name == "login grace remaining")
            m_graceRemaining = static_cast<int>(ConvertToLongInt(value));
    }
}

std::string bcpUserAccount::passwordHashOf(std::int64_t objectId) {
    return bcpNetwork::store().scalar("SELECT hash FROM passwords WHERE object_id = ?1", {objectId}).text();
}

bool bcpUserAccount::passwordMatches(const std::string& clear, const std::string& hash) {
    // An account without a password takes the empty one; an account with one never does.
    if (hash.empty())
        return clear.empty();
    return !clear.empty() && simnet::verifyPassword(clear, hash);
}

int bcpUserAccount::restriction(const std::string& station, std::time_t now) const {
    // An expiration time of 0, which is what an absent attribute leaves, means the account never
    // expires. Otherwise the account counts as expired from that second on.
    if (m_disabled || (m_accountExpires > 0 && m_accountExpires <= now))
        return ACCOUNT_DISABLED;
    if (!m_allowedStations.empty()) {
        bool allowed = false;
        for (const std::string& address : m_allowedStations)
            allowed = allowed || (!station.empty() && ICompareString(address, station));
        if (!allowed)
            return UNAUTHORIZED_STATION;
    }
    if (!m_allowedTimes.empty()) {
        std::tm local{};
        // Windows are judged in local time as minutes after midnight: 14:05 is 845.
        localtime_r(&now, &local);
        const int minute = local.tm_hour * 60 + local.tm_min;
        bool allowed = false;
        for (const std::string& window : m_allowedTimes)
            allowed = allowed || insideWindow(window, minute);
        if (!allowed)
            return RESTRICTED_LOGIN_TIME;
    }
    return 0;
}

bool bcpUserAccount::isPasswordExpired(std::time_t now) const {
    return m_passwordExpires > 0 && m_passwordExpires <= now;
}

int bcpUserAccount::passwordExpiry(std::time_t now) const {
    // The order matters. Without a grace limit the result is plain expiry, even if a remaining
    // count is stored; a limit with none remaining means the grace logins are exhausted.
    if (!isPasswordExpired(now))
        return 0;
    if (m_graceLimit <= 0)
        return PASSWORD_EXPIRED;
    if (m_graceRemaining <= 0)
        return GRACE_LOGINS_EXHAUSTED;
    return PASSWORD_EXPIRED_GRACE_LOGIN;
}

int bcpUserAccount::authenticatedConnections(std::uint32_t exceptReference) const {
    // Only connections with auth_state above 0 count, and the connection with the given reference
    // is left out.
    return static_cast<int>(bcpNetwork::store()
                                .scalar("SELECT count(*) FROM connections WHERE user_id = ?1 AND auth_state > 0 AND "
                                        "reference != ?2",
                                        {m_objectId, exceptReference})
                                .integer());
}

bool bcpUserAccount::isFlag(const std::string& name) {
    return flagDefaults().count(ConvertToLower(name)) != 0;
}

bool bcpUserAccount::flagOf(std::int64_t objectId, const std::string& name) {
    const simnet::Value value = bcpNetwork::store().scalar(
        "SELECT value FROM attributes WHERE object_id = ?1 AND name = ?2 ORDER BY seq LIMIT 1", {objectId, name});
    // A missing or blank value falls back to the table's default. A name not in the table then
    // gives false.
    if (value.isNull() || Trim(value.text()).empty()) {
        const auto found = flagDefaults().find(ConvertToLower(name));
        return found != flagDefaults().end() && found->second;
    }
    return ConvertToBool(value.text());
}

void bcpUserAccount::useGraceLogin() const {
    simnet::Store& store = bcpNetwork::store();
    // The count never goes below 0: with 0 or fewer left, 0 is written again.
    const int left = m_graceRemaining > 0 ? m_graceRemaining - 1 : 0;
    // The attribute is replaced, not updated: its rows are deleted and one row with sequence 0 is
    // written. Only the store changes; m_graceRemaining keeps the loaded value.
    store.exec("DELETE FROM attributes WHERE object_id = ?1 AND name = 'Login Grace Remaining'", {m_objectId});
    store.exec("INSERT INTO attributes (object_id, name, seq, value) VALUES (?1, 'Login Grace Remaining', 0, ?2)",
               {m_objectId, std::to_string(left)});
}

} // namespace BCP
