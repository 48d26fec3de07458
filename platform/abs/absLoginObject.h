#pragma once

#include "absLoginScript.h"

#include <string>

// A login request as the login dialog fills it and the login engine reads it.
// The password is wiped when the object goes; TraceDump never writes it.
class absLoginObject {
public:
    absLoginObject();
    absLoginObject(const absLoginObject& other);
    absLoginObject(absLoginObject&& other) noexcept;
    absLoginObject& operator=(const absLoginObject& other);
    absLoginObject& operator=(absLoginObject&& other) noexcept;
    ~absLoginObject();

    const std::string& getUserName() const { return m_userName; }
    void setUserName(const std::string& value) { m_userName = value; }
    const std::string& getPassword() const { return m_password; }
    void setPassword(const std::string& value);
    const std::string& getTree() const { return m_tree; }
    void setTree(const std::string& value) { m_tree = value; }
    const std::string& getContext() const { return m_context; }
    void setContext(const std::string& value) { m_context = value; }
    const std::string& getServer() const { return m_server; }
    void setServer(const std::string& value) { m_server = value; }
    // The full name the directory logged in, stored by a tree login.
    const std::string& getLoggedUserName() const { return m_loggedUserName; }
    void setLoggedUserName(const std::string& value) { m_loggedUserName = value; }

    bool getClearConnections() const { return m_clearConnections; }
    void setClearConnections(bool value) { m_clearConnections = value; }
    bool getAllowStartupLogin() const { return m_allowStartupLogin; }
    void setAllowStartupLogin(bool value) { m_allowStartupLogin = value; }
    bool getStorePasswordInVosa() const { return m_storePasswordInVosa; }
    void setStorePasswordInVosa(bool value) { m_storePasswordInVosa = value; }
    bool getSaveProfile() const { return m_saveProfile; }
    void setSaveProfile(bool value) { m_saveProfile = value; }
    bool getUseGUI() const { return m_useGUI; }
    void setUseGUI(bool value) { m_useGUI = value; }

    // The object's own script settings: edits through the reference stay in the request.
    absLoginScript& getLoginScript() { return m_loginScript; }
    const absLoginScript& getLoginScript() const { return m_loginScript; }
    void setLoginScript(const absLoginScript& value) { m_loginScript = value; }

    // Writes the request to the trace at Debug level; the password appears
    // only as "given" or "empty".
    void TraceDump() const;

private:
    std::string m_userName;
    std::string m_password;
    std::string m_tree;
    std::string m_context;
    std::string m_server;
    std::string m_loggedUserName;
    bool m_clearConnections = false;
    bool m_allowStartupLogin = false;
    bool m_storePasswordInVosa = false;
    bool m_saveProfile = false;
    bool m_useGUI = false;
    absLoginScript m_loginScript;
};
