#pragma once

#include <string>

// One mapping as the start-up map list records it: where it appears locally,
// what it shows, and the directory identity that made it.
class absMount {
public:
    absMount();

    const std::string& getLocalPath() const { return m_localPath; }
    void setLocalPath(const std::string& value) { m_localPath = value; }
    const std::string& getMappedPath() const { return m_mappedPath; }
    void setMappedPath(const std::string& value) { m_mappedPath = value; }
    const std::string& getTreeName() const { return m_treeName; }
    void setTreeName(const std::string& value) { m_treeName = value; }
    const std::string& getUserName() const { return m_userName; }
    void setUserName(const std::string& value) { m_userName = value; }
    const std::string& getContext() const { return m_context; }
    void setContext(const std::string& value) { m_context = value; }

private:
    std::string m_localPath;
    std::string m_mappedPath;
    std::string m_treeName;
    std::string m_userName;
    std::string m_context;
};
