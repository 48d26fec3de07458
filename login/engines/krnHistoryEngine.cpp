/*
 * Keeps the user's login history in an INI file in the user's directory, with one section per
 * login numbered from ID1 in list order. Reading walks ID1, ID2 and so on and stops at the first
 * section whose five keys are all empty. Each write rewrites the whole list, then deletes
 * higher-numbered sections that it finds by parsing the file on disk. An addition runs read,
 * change and write under the register's exclusive lock. getDefaultValues fills in a partial login
 * from the history sorted descending, and which entry it uses depends on which names are given.
 */
#include "krnHistoryEngine.h"

#include "krnOptionsEngine.h"
#include "tvcConventions.h"
#include "tvcIniText.h"
#include "tvcStringUtils.h"
#include "tvcUserDirectory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const char* const HistoryFile = "LoginHistory.ini";

// Builds "ID" plus the decimal number, so 3 gives "ID3"; 32 bytes hold any size_t.
std::string sectionName(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "ID%zu", number);
    return name;
}

// The number of a section named "ID<digits>", or 0 for any other name.
std::size_t sectionNumber(const std::string& name) {
    // Anything shorter than "ID" plus one digit returns 0. Numbering starts at 1, so 0 means the
    // section does not belong to the history.
    if (name.size() < 3 || name.compare(0, 2, "ID") != 0)
        return 0;
    std::size_t number = 0;
    for (std::size_t i = 2; i < name.size(); ++i) {
        // The value is checked before each new digit is added, which keeps the multiply from
        // overflowing; "ID12" gives 1, then 12. A section with too many digits returns 0 and is
        // left in place.
        if (name[i] < '0' || name[i] > '9' || number > 100000000)
            return 0;
        number = number * 10 + static_cast<std::size_t>(name[i] - '0');
    }
    return number;
}

// Which of the four names of an entry are given.
struct GivenNames {
    bool tree, server, context, user;
};

// The case number of the completion table for the names given, 1 (all) to 16 (none).
int completionCase(const GivenNames& g) {
    // missing counts the absent names, from 0 to 4. For example, with tree and user given, server
    // and context are missing, so missing is 2 and the case is 9.
    const int missing = !g.tree + !g.server + !g.context + !g.user;
    switch (missing) {
    case 0:
        return 1;
    case 1:
        return !g.tree ? 2 : !g.server ? 3 : !g.context ? 4 : 5;
    case 2:
        if (!g.tree && !g.server)
            return 6;
        if (!g.tree && !g.context)
            return 7;
        if (!g.tree && !g.user)
            return 8;
        if (!g.server && !g.context)
            return 9;
        if (!g.server && !g.user)
            return 10;
        return 11;
    case 3:
        // Exactly one name is given here: server gives 12, context 13, user 14, and tree alone 15.
        return g.server ? 12 : g.context ? 13 : g.user ? 14 : 15;
    default:
        return 16;
    }
}

bool givenNamesMatch(const absLoginHistoryEntry& given, const GivenNames& g, const absLoginHistoryEntry& stored) {
    // Only the names that were given are compared, ignoring case; the missing ones match any
    // stored value.
    return (!g.tree || ICompareString(given.getTreeName(), stored.getTreeName())) &&
           (!g.server || ICompareString(given.getServerName(), stored.getServerName())) &&
           (!g.context || ICompareString(given.getContextName(), stored.getContextName())) &&
           (!g.user || ICompareString(given.getUserName(), stored.getUserName()));
}

void copyMissingNames(absLoginHistoryEntry& working, const GivenNames& g, const absLoginHistoryEntry& stored) {
    if (!g.tree)
        working.setTreeName(stored.getTreeName());
    if (!g.server)
        working.setServerName(stored.getServerName());
    if (!g.context)
        working.setContextName(stored.getContextName());
    if (!g.user)
        working.setUserName(stored.getUserName());
}

// The completed value lists offer the system's default context or tree again
// only when the history already has it; the repetition removal drops it.
void appendDefaultWhenPresent(std::vector<std::string>& values, const std::string& systemDefault) {
    if (!systemDefault.empty() && std::find(values.begin(), values.end(), systemDefault) != values.end())
        values.push_back(systemDefault);
}

} // namespace

krnHistoryEngine::krnHistoryEngine() {
    TVC_TRACE_METHOD();
    // The register's location must be set before any read or write, because removeSectionsAfter
    // builds the file path from it.
    tvcUserDirectory::locate(m_Register);
}

krnHistoryEngine::~krnHistoryEngine() {
    TVC_TRACE_METHOD();
    // A failed sync is traced rather than thrown, since an exception escaping a destructor during
    // unwinding ends the program.
    try {
        m_Register.sync();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

absLoginHistory krnHistoryEngine::getLoginHistory() {
    TVC_TRACE_METHOD();
    absLoginHistory history;
    // A gap in the numbering ends the list, so sections after the gap are never read. TIME is
    // stored as text and converted back to a number.
    for (std::size_t n = 1;; ++n) {
        const std::string section = sectionName(n);
        const std::string user = m_Register.getItemByPath(HistoryFile, section, "USER", "");
        const std::string tree = m_Register.getItemByPath(HistoryFile, section, "TREE", "");
        const std::string context = m_Register.getItemByPath(HistoryFile, section, "CONTEXT", "");
        const std::string server = m_Register.getItemByPath(HistoryFile, section, "SERVER", "");
        const std::string time = m_Register.getItemByPath(HistoryFile, section, "TIME", "");
        if (user.empty() && tree.empty() && context.empty() && server.empty() && time.empty())
            break;
        history.push_back(absLoginHistoryEntry(user, tree, context, server, ConvertToLongInt(time)));
    }
    return history;
}

void krnHistoryEngine::setLoginHistory(absLoginHistory history) {
    TVC_TRACE_METHOD();
    std::size_t n = 0;
    for (const absLoginHistoryEntry& entry : history) {
        // Sections are numbered from 1 in list order. At the end n equals the entry count, so an
        // empty list removes every numbered section.
        const std::string section = sectionName(++n);
        m_Register.setItemByPath(HistoryFile, section, "USER", entry.getUserName());
        m_Register.setItemByPath(HistoryFile, section, "TREE", entry.getTreeName());
        m_Register.setItemByPath(HistoryFile, section, "CONTEXT", entry.getContextName());
        m_Register.setItemByPath(HistoryFile, section, "SERVER", entry.getServerName());
        m_Register.setItemByPath(HistoryFile, section, "TIME", ConvertToString(entry.getTime()));
    }
    // A shorter list must not leave the old tail behind: it would be read back
    // as entries after the newest one, duplicates included.
    removeSectionsAfter(n);
    m_Register.sync();
}

void krnHistoryEngine::removeSectionsAfter(std::size_t count) {
    // The register cannot list sections, so the file as last written is asked;
    // this engine syncs after every write, so it holds every section it made.
    std::ifstream file(m_Register.getLocation() + "/" + HistoryFile, std::ios::binary);
    // If there is no file yet, there is no old section to delete.
    if (!file)
        return;
    std::ostringstream text;
    text << file.rdbuf();
    const tvcIniText ini = tvcIniText::parse(text.str());
    // Only sections named ID followed by a number above count are removed; other sections in the
    // file stay.
    for (const tvcIniText::Section& section : ini.sections())
        if (sectionNumber(section.name) > count)
            m_Register.RemoveSection(HistoryFile, section.name);
}

void krnHistoryEngine::addLoginHistoryEntry(const absLoginHistoryEntry& entry) {
    TVC_TRACE_METHOD();
    // Read, change and write as one step under the folder lock: logins made at
    // the same time by other programs of this user must not drop each other's entry.
    m_Register.exclusive([&] {
        absLoginHistory history = getLoginHistory();
        // list::remove drops every equal entry, so after push_back the login appears once, as the
        // last and highest-numbered section.
        history.remove(entry);
        history.push_back(entry);
        setLoginHistory(history);
    });
}

absHistory krnHistoryEngine::removeDublicate(std::vector<std::string> texts) {
    TVC_TRACE_METHOD();
    std::vector<std::string> distinct;
    // Each pass keeps the front text and erases all its copies. For {a,b,a,c}, a is kept, leaving
    // {b,c}; then b, then c, giving {a,b,c}.
    while (!texts.empty()) {
        const std::string first = texts.front();
        distinct.push_back(first);
        texts.erase(std::remove(texts.begin(), texts.end(), first), texts.end());
    }
    absHistory result;
    result.setHistory(distinct);
    return result;
}

// Reads the whole file again on each call and yields one value per entry, oldest first, empty
// values included.
template <class Getter> std::vector<std::string> krnHistoryEngine::collect(Getter getter) {
    std::vector<std::string> values;
    for (const absLoginHistoryEntry& entry : getLoginHistory())
        values.push_back(getter(entry));
    return values;
}

absHistory krnHistoryEngine::getUserHistory() {
    TVC_TRACE_METHOD();
    return removeDublicate(collect([](const absLoginHistoryEntry& e) { return e.getUserName(); }));
}

absHistory krnHistoryEngine::getContextHistory() {
    TVC_TRACE_METHOD();
    const std::string systemDefault = krnOptionsEngine().getDefaultContext();
    std::vector<std::string> values = collect([](const absLoginHistoryEntry& e) { return e.getContextName(); });
    appendDefaultWhenPresent(values, systemDefault);
    return removeDublicate(values);
}

absHistory krnHistoryEngine::getTreeHistory() {
    TVC_TRACE_METHOD();
    const std::string systemDefault = krnOptionsEngine().getDefaultTree();
    std::vector<std::string> values = collect([](const absLoginHistoryEntry& e) { return e.getTreeName(); });
    appendDefaultWhenPresent(values, systemDefault);
    return removeDublicate(values);
}

absHistory krnHistoryEngine::getServerHistory() {
    TVC_TRACE_METHOD();
    return removeDublicate(collect([](const absLoginHistoryEntry& e) { return e.getServerName(); }));
}

absHistory krnHistoryEngine::getTimeHistory() {
    TVC_TRACE_METHOD();
    // Times are turned into text so they pass through the same exact-text de-duplication as the
    // names.
    return removeDublicate(collect([](const absLoginHistoryEntry& e) { return ConvertToString(e.getTime()); }));
}

absLoginHistoryEntry krnHistoryEngine::getDefaultValues(const absLoginHistoryEntry& partial) {
    TVC_TRACE_METHOD();
    absLoginHistoryEntry working = partial;
    absLoginHistory history = getLoginHistory();
    // After the descending sort, front() and the loop below both take entries in that sorted
    // order.
    history.sortDescending();

    const GivenNames given{!partial.getTreeName().empty(), !partial.getServerName().empty(),
                           !partial.getContextName().empty(), !partial.getUserName().empty()};
    const int number = completionCase(given);
    const auto traceCase = [number] { CTrace::Debug("aEntry %d", number); };

    // Case 1 returns before the empty-history check, because nothing needs completing.
    if (number == 1) {
        traceCase();
        return working;
    }
    // In every other case, an empty history returns the partial entry unchanged.
    if (history.empty())
        return working;
    if (number == 16) {
        traceCase();
        // With no names given, the whole front entry is returned, its time included, rather than a
        // copy of the partial.
        return history.front();
    }
    if (number <= 5) {
        // One name missing: only the most recent login may complete it.
        traceCase();
        // If the front entry disagrees with a given name, nothing is filled, even when an older
        // entry would match.
        if (givenNamesMatch(partial, given, history.front()))
            copyMissingNames(working, given, history.front());
        return working;
    }
    // Cases 6 to 15 take the first matching entry in sorted order. If none matches, the partial
    // comes back unchanged.
    for (const absLoginHistoryEntry& stored : history) {
        if (givenNamesMatch(partial, given, stored)) {
            traceCase();
            copyMissingNames(working, given, stored);
            break;
        }
    }
    return working;
}
