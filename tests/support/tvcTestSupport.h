#pragma once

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

// In a child process made by fork: hides /proc from the process and the children it makes (an
// empty folder mounted there, in a mount namespace of their own), as in a container or a chroot
// without it; false when it cannot (not root, or no mount namespaces here).
bool hideProc();

} // namespace tvctest
