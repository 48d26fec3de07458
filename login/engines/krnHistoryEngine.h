#pragma once

#include "absHistory.h"
#include "absLoginHistory.h"
#include "absLoginHistoryEntry.h"
#include "vkIniRegister.h"

#include <string>
#include <vector>

// The user's login history in the per-user "LoginHistory.ini": one section
// "ID<n>" per distinct login, oldest first. Made on the stack for one
// operation; it keeps nothing but its register.
class krnHistoryEngine {
public:
    krnHistoryEngine();
    virtual ~krnHistoryEngine();
    krnHistoryEngine(const krnHistoryEngine&) = delete;
    krnHistoryEngine& operator=(const krnHistoryEngine&) = delete;

    absLoginHistory getLoginHistory();
    // Writes the entries as ID1..IDn and drops every older section beyond them.
    void setLoginHistory(absLoginHistory history);
    // Records the login as the newest entry; an equal older entry gives way.
    void addLoginHistoryEntry(const absLoginHistoryEntry& entry);

    // Each distinct text once, in the order of its first occurrence (exact comparison).
    absHistory removeDublicate(std::vector<std::string> texts);

    absHistory getUserHistory();
    absHistory getContextHistory();
    absHistory getTreeHistory();
    absHistory getServerHistory();
    absHistory getTimeHistory();

    // The partial login completed from the most recent matching history entry.
    absLoginHistoryEntry getDefaultValues(const absLoginHistoryEntry& partial);

private:
    template <class Getter> std::vector<std::string> collect(Getter getter);
    // Removes the sections "ID<k>" with k > count that the file holds.
    void removeSectionsAfter(std::size_t count);

    vkIniRegister m_Register;
};
