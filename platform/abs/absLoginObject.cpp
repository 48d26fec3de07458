/*
 * Implements copying, moving and destruction of a login request so that the password is passed to
 * ZeroString wherever its text leaves an object. Both move operations copy the password instead of
 * moving it, then pass the source's password to ZeroString. Copy assignment builds a temporary
 * copy and hands it to the move assignment. The destructor and setPassword pass the old password
 * to ZeroString before it is released or replaced. TraceDump writes the request as three debug
 * lines.
 */
#include "absLoginObject.h"

#include "CTrace.h"
#include "tvcStringUtils.h"

#include <utility>

absLoginObject::absLoginObject() = default;
absLoginObject::absLoginObject(const absLoginObject& other) = default;

// The password is copied, not moved: a move may hand the buffer over or leave the characters
// behind in an unspecified state. Copying keeps them in the source, where ZeroString can reach
// them.
absLoginObject::absLoginObject(absLoginObject&& other) noexcept
    : m_userName(std::move(other.m_userName)), m_password(other.m_password), m_tree(std::move(other.m_tree)),
      m_context(std::move(other.m_context)), m_server(std::move(other.m_server)),
      m_loggedUserName(std::move(other.m_loggedUserName)), m_clearConnections(other.m_clearConnections),
      m_allowStartupLogin(other.m_allowStartupLogin), m_storePasswordInVosa(other.m_storePasswordInVosa),
      m_saveProfile(other.m_saveProfile), m_useGUI(other.m_useGUI), m_loginScript(std::move(other.m_loginScript)) {
    ZeroString(other.m_password);
}

absLoginObject& absLoginObject::operator=(const absLoginObject& other) {
    if (this != &other) {
        // Copy, then move-assign, so the password handling exists only in the move assignment. The
        // temporary's password has already gone through ZeroString when the temporary is
        // destroyed.
        absLoginObject copy(other);
        *this = std::move(copy);
    }
    return *this;
}

absLoginObject& absLoginObject::operator=(absLoginObject&& other) noexcept {
    if (this != &other) {
        // The password about to be overwritten goes to ZeroString first, because assigning over it
        // could free or reuse its buffer with the characters still in it.
        ZeroString(m_password);
        m_userName = std::move(other.m_userName);
        m_password = other.m_password; // copied, so the source's characters can be wiped in place
        ZeroString(other.m_password);
        m_tree = std::move(other.m_tree);
        m_context = std::move(other.m_context);
        m_server = std::move(other.m_server);
        m_loggedUserName = std::move(other.m_loggedUserName);
        m_clearConnections = other.m_clearConnections;
        m_allowStartupLogin = other.m_allowStartupLogin;
        m_storePasswordInVosa = other.m_storePasswordInVosa;
        m_saveProfile = other.m_saveProfile;
        m_useGUI = other.m_useGUI;
        m_loginScript = std::move(other.m_loginScript);
    }
    return *this;
}

absLoginObject::~absLoginObject() {
    ZeroString(m_password);
}

void absLoginObject::setPassword(const std::string& value) {
    ZeroString(m_password);
    m_password = value;
}

void absLoginObject::TraceDump() const {
    const char* yes = "yes";
    const char* no = "no";
    CTrace::Debug("absLoginObject: UserName [%s] Password [%s] Tree [%s] Context [%s] Server [%s] LoggedUserName [%s]",
                  m_userName.c_str(), m_password.empty() ? "empty" : "given", m_tree.c_str(), m_context.c_str(),
                  m_server.c_str(), m_loggedUserName.c_str());
    CTrace::Debug("absLoginObject: ClearConnections [%s] AllowStartupLogin [%s] StorePasswordInVosa [%s] "
                  "SaveProfile [%s] UseGUI [%s]",
                  m_clearConnections ? yes : no, m_allowStartupLogin ? yes : no, m_storePasswordInVosa ? yes : no,
                  m_saveProfile ? yes : no, m_useGUI ? yes : no);
    CTrace::Debug("absLoginObject: RunScripts [%s] DisplayResultsWindow [%s] CloseAutomatically [%s] LoginScript [%s] "
                  "ProfileScript [%s]",
                  m_loginScript.getRunScripts() ? yes : no, m_loginScript.getDisplayResultsWindow() ? yes : no,
                  m_loginScript.getCloseAutomatically() ? yes : no, m_loginScript.getLoginScript().c_str(),
                  m_loginScript.getProfileScript().c_str());
}
