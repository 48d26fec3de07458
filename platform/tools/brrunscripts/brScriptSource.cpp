/*
 * Reads one user's scripts from the simnet store. The constructor resolves the tree and the user
 * once and keeps their ids, names and container. Each script method then reads attributes of those
 * objects through attribute and findObject. A missing tree, user, named profile or named file
 * throws bcpException through fail. The script methods are independent of each other.
 */
#include "brScriptSource.h"

#include "bcpException.h"
#include "simnetName.h"
#include "simnetStore.h"
#include "tvcStringUtils.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Each backslash is dropped and the character after it kept, so a\.b reads a.b; a trailing
// backslash stays.
std::string unescaped(const std::string& part) {
    std::string result;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '\\' && i + 1 < part.size())
            ++i;
        result += part[i];
    }
    return result;
}

[[noreturn]] void fail(const std::string& what) {
    throw bcpException(what, -1, __FILE__, __LINE__, "");
}

} // namespace

bool brScriptSource::isDefault(const std::string& option) {
    const std::string text = Trim(option);
    // A blank option, or one matching <DEFAULT> through ICompareString, means the directory's own
    // script.
    return text.empty() || ICompareString(text, "<DEFAULT>");
}

brScriptSource::brScriptSource(simnet::Store& store, const std::string& tree, const std::string& user,
                               const std::string& context)
    : m_store(store) {
    auto treeRow = m_store.queryOne("SELECT id, name FROM trees WHERE name = ?1", {tree});
    if (!treeRow)
        fail("Tree " + tree + " is not known");
    m_treeId = treeRow->integer("id");
    m_tree = treeRow->text("name");

    const std::string given = simnet::typelessName(user);
    const std::string base = simnet::typelessName(context);
    std::vector<std::string> candidates;
    // A one-part name tries the context first: alice with context Sales.Acme tries
    // alice.Sales.Acme, then alice. A dotted name such as alice.Sales tries itself first, then
    // alice.Sales.Acme.
    if (!base.empty() && simnet::nameParts(given).size() == 1)
        candidates.push_back(given + "." + base);
    candidates.push_back(given);
    if (!base.empty() && simnet::nameParts(given).size() > 1)
        candidates.push_back(given + "." + base);
    for (const auto& candidate : candidates) {
        auto row = m_store.queryOne("SELECT id, name, full_name, parent_id FROM objects "
                                    "WHERE tree_id = ?1 AND full_name = ?2 AND base_class = 'User'",
                                    {m_treeId, candidate});
        if (!row)
            continue;
        m_userId = row->integer("id");
        m_fullName = row->text("full_name");
        m_loginName = unescaped(row->text("name"));
        // A user without a parent gets container 0, which leaves both the context and the
        // container script empty.
        m_containerId = row->isNull("parent_id") ? 0 : row->integer("parent_id");
        if (m_containerId)
            m_context = m_store.scalar("SELECT full_name FROM objects WHERE id = ?1", {m_containerId}).text();
        return;
    }
    fail("User " + user + (context.empty() ? "" : " in context " + context) + " is not known in tree " + m_tree);
}

std::string brScriptSource::attribute(std::int64_t objectId, const std::string& name) const {
    std::string result;
    for (const auto& row : m_store.query("SELECT value FROM attributes WHERE object_id = ?1 AND name = ?2 ORDER BY seq",
                                         {objectId, name}))
        result += (result.empty() ? "" : "\n") + row.text(0);
    return result;
}

std::int64_t brScriptSource::findObject(const std::string& fullName) const {
    // A result of 0 stands for no such object, as the callers test.
    return m_store.scalar("SELECT id FROM objects WHERE tree_id = ?1 AND full_name = ?2", {m_treeId, fullName}, 0)
        .integer();
}

std::string brScriptSource::fullName() const {
    return attribute(m_userId, "Full Name");
}

std::string brScriptSource::containerScript() const {
    return m_containerId ? attribute(m_containerId, "Login Script") : "";
}

std::string brScriptSource::profileScript(const std::string& profileName) const {
    // An explicit profile name is used as given. Only the default option reads the user's Profile
    // attribute, and a blank result means no profile script.
    std::string name = isDefault(profileName) ? attribute(m_userId, "Profile") : profileName;
    if (Trim(name).empty())
        return "";
    const std::string full = simnet::typelessName(name);
    std::int64_t id = findObject(full);
    // The name is tried as a full name first, then relative to the user's context.
    if (!id && !m_context.empty())
        id = findObject(full + "." + m_context);
    if (!id)
        fail("Profile " + name + " is not known in tree " + m_tree);
    return attribute(id, "Login Script");
}

std::string brScriptSource::userScript(const std::string& loginScriptFile) const {
    if (isDefault(loginScriptFile))
        return attribute(m_userId, "Login Script");
    // The file is read in binary and returned byte for byte, line endings included.
    std::ifstream in(loginScriptFile, std::ios::binary);
    if (!in)
        fail("Cannot read the login script " + loginScriptFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
