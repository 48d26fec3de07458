/*
 * Builds the small network that the directory view tests run on from an inline JSON description.
 * RemoteWorkstation owns that simulated network and a private home folder. Its constructor writes
 * the history setting before any test can log in from the view's dialog. It also provides calls
 * that log in to a tree, switch service location and read connection state from the simulation's
 * store. The free helpers find the items of a tree widget by their column-0 text and fail the test
 * when a name is missing.
 */
#include "remoteTestSupport.h"

#include "absLoginObject.h"
#include "krnLoginEngine.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace tvctest {

namespace {

// FS1's SYS volume holds both files and directories, so the view meets both kinds of entry, and
// "a<i>b" puts markup characters into a name.
const char* const kNetwork = R"JSON({
  "crypt_cost": 1,
  "workstation": { "address": "10.1.0.15" },
  "discovery": { "slp": true, "servers": ["fs1", "LONE"], "trees": ["ACME", "GLOBEX"] },
  "trees": [
    { "name": "ACME", "default_context": "Acme", "objects": [
        { "name": "Acme", "class": "Organization" },
        { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] },
    { "name": "GLOBEX", "default_context": "Globex", "objects": [
        { "name": "Globex", "class": "Organization" },
        { "name": "grace.Globex", "class": "User", "password": "grace-pw" } ] } ],
  "servers": [
    { "name": "FS1", "tree": "ACME", "context": "Acme", "address": "10.1.0.1", "volumes": [
        { "name": "SYS", "number": 0, "files": [
            { "path": "public/doc/guide.txt", "content": "guide" },
            { "path": "public/img", "directory": true },
            { "path": "public/a<i>b", "directory": true },
            { "path": "login", "directory": true },
            { "path": "top.txt", "content": "t" } ] },
        { "name": "DATA", "number": 2 } ] },
    { "name": "FS2", "tree": "ACME", "context": "Acme", "address": "10.1.0.2", "volumes": [
        { "name": "SYS", "number": 0 },
        { "name": "MAIL", "number": 1, "files": [ { "path": "inbox", "directory": true } ] } ] },
    { "name": "LONE", "tree": "GLOBEX", "context": "Globex", "address": "10.2.0.1", "volumes": [
        { "name": "VOL1", "number": 0, "files": [ { "path": "projects", "directory": true } ] } ] },
    { "name": "ROGUE", "tree": "GLOBEX", "claims_tree": "ACME", "address": "10.2.0.9", "volumes": [
        { "name": "VOL1", "number": 0 } ] } ]
})JSON";

} // namespace

// Members are built in declaration order, so the network and home folder exist before the history
// file is written under that home.
RemoteWorkstation::RemoteWorkstation() : m_net(kNetwork), m_homeEnv("HOME", m_home.path().c_str()) {
    // A login from the view's dialog would otherwise run the user's login scripts.
    writeFile(m_home.path() + "/.tarvex/tvc/history.ini", "[login script]\nRunScripts=no\n");
}

void RemoteWorkstation::loginTree(const std::string& user, const std::string& context, const std::string& password,
                                  const std::string& tree) {
    absLoginObject object;
    object.setUserName(user);
    object.setContext(context);
    object.setPassword(password);
    object.setTree(tree);
    krnLoginEngine engine;
    engine.doLoginOperation(&object);
}

void RemoteWorkstation::setServiceLocation(bool enabled) {
    // The setting is written inside a store transaction, stored as "1" or "0".
    m_net.store().transaction([&] { m_net.store().setSetting("slp_enabled", enabled ? "1" : "0"); });
}

int RemoteWorkstation::authenticationState(const std::string& server) {
    // A server can have more than one local connection. Sorting by state in descending order and
    // taking one row returns the highest: with states 1 and 2, the result is 2.
    const auto row = m_net.store().queryOne(
        "SELECT c.auth_state FROM connections c JOIN servers s ON s.id = c.server_id WHERE s.name = ?1 AND c.local = 1 "
        "ORDER BY c.auth_state DESC LIMIT 1",
        {server});
    // With no matching row, meaning no local connection, the result is -1.
    return row ? static_cast<int>(row->integer(0)) : -1;
}

QStringList childTexts(QTreeWidget& view, QTreeWidgetItem* item) {
    QStringList texts;
    // A null item stands for the top level, which is read through the view instead.
    const int count = item != nullptr ? item->childCount() : view.topLevelItemCount();
    for (int i = 0; i < count; ++i)
        texts << (item != nullptr ? item->child(i) : view.topLevelItem(i))->text(0);
    return texts;
}

QTreeWidgetItem* childNamed(QTreeWidget& view, QTreeWidgetItem* item, const QString& text) {
    const int count = item != nullptr ? item->childCount() : view.topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = item != nullptr ? item->child(i) : view.topLevelItem(i);
        if (child->text(0) == text)
            return child;
    }
    // ADD_FAILURE does not stop the test, so callers get nullptr and must check for it; the
    // message lists the texts that were present.
    ADD_FAILURE() << "no item " << text.toStdString() << " among " << childTexts(view, item).join(", ").toStdString();
    return nullptr;
}

} // namespace tvctest
