#pragma once

#include "bcpException.h"
#include "simnetStore.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace bcptest {

// The low 16 bits of the code the call threw, 0 when it returned.
template <class F> int codeOf(F call) {
    try {
        call();
    } catch (const bcpException& e) {
        return e.getCode() & 0xFFFF;
    }
    return 0;
}

inline std::int64_t objectId(simnet::Store& store, const std::string& fullName) {
    return store.scalar("SELECT id FROM objects WHERE full_name = ?1", {fullName}).integer();
}

inline std::int64_t serverId(simnet::Store& store, const std::string& name) {
    return store.scalar("SELECT id FROM servers WHERE name = ?1", {name}).integer();
}

inline void setAttribute(simnet::Store& store, const std::string& fullName, const std::string& name,
                         const std::string& value) {
    const std::int64_t id = objectId(store, fullName);
    store.exec("DELETE FROM attributes WHERE object_id = ?1 AND name = ?2", {id, name});
    store.exec("INSERT INTO attributes (object_id, name, seq, value) VALUES (?1, ?2, 0, ?3)", {id, name, value});
}

inline std::string attribute(simnet::Store& store, const std::string& fullName, const std::string& name) {
    return store
        .scalar("SELECT value FROM attributes WHERE object_id = ?1 AND name = ?2", {objectId(store, fullName), name})
        .text();
}

// A connection another station holds for the user (it takes a slot and counts toward the user's limit).
inline void addForeignConnection(simnet::Store& store, const std::string& server, const std::string& fullName) {
    store.exec("INSERT INTO connections (server_id, number, auth_state, user_id, licensed, local, station_address) "
               "VALUES (?1, 200, 2, ?2, 1, 0, '10.1.0.77')",
               {serverId(store, server), objectId(store, fullName)});
}

// A local time window "HH:MM-HH:MM" that starts `fromMinutes` after now and lasts an hour.
inline std::string windowFromNow(int fromMinutes) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int start = (local.tm_hour * 60 + local.tm_min + fromMinutes + 1440) % 1440;
    const int end = (start + 60) % 1440;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d-%02d:%02d", start / 60, start % 60, end / 60, end % 60);
    return text;
}

// Runs body in a child process and gives its exit status (a failed check there is a non-zero status).
template <class F> int inChild(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 1;
        try {
            status = body();
        } catch (...) {
            status = 99;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace bcptest
