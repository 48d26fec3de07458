#pragma once

#include <string>

// A path on a server: "\\SERVER\VOL:dir\sub" or "//SERVER/VOL:dir/sub"
// (either separator, mixed too). A text with a colon in its first part
// ("VOL:dir") names no server. Missing parts are empty.
class absBRPath {
public:
    absBRPath();
    explicit absBRPath(const std::string& text);

    void setAbsolutePath(const std::string& text);
    // Adds one name below the path.
    void append(const std::string& name);

    const std::string& getServerName() const { return m_serverName; }
    // The path on the server, "VOL:dir/sub", separators as given.
    const std::string& getFullPath() const { return m_fullPath; }
    // The whole path with server; backslashes when asked for (the stored form),
    // else forward slashes. Empty when there is no server.
    std::string getAbsolutePath(bool backslashes) const;

private:
    std::string m_serverName;
    std::string m_fullPath;
};
