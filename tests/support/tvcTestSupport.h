#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvctest {

// A fresh folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Routes every trace level into a file for the object's lifetime and gives
// back the messages, without time stamps and thread ids.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    std::vector<std::string> messages() const;
    // The messages that contain the text.
    std::vector<std::string> matching(const std::string& text) const;

private:
    TempDir m_dir;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool pathExists(const std::string& path);
void removeTree(const std::string& path);

// An environment variable set for the object's lifetime (unset when value is null).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

// In a child process made by fork: becomes the user (its group alike, no other groups); false
// when it cannot (not root).
bool becomeUser(uid_t user);

// Runs work in a child process that sees no /proc (an empty folder mounted there, in a mount
// namespace of its own), as in a container or a chroot without it, and gives back what work
// returned, or the description of the bcpException it threw; nothing when /proc cannot be hidden
// here (not root, or no mount namespaces). A child that does not end so fails the test.
std::optional<std::string> runWithoutProc(const std::function<std::string()>& work);

// Runs work as runWithoutProc does, in a child process whose /proc is there but whose
// /proc/self/fd is an empty folder (one mounted over it, in a mount namespace of its own, as root
// or in a user namespace of its own): a process that can see itself but cannot name a file it
// holds through /proc. Nothing when that cannot be made here.
std::optional<std::string> runWithEmptyFdFolder(const std::function<std::string()>& work);

} // namespace tvctest
