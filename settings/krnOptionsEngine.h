#pragma once

#include "absDhcpInfo.h"
#include "absHistory.h"
#include "absLoginObject.h"
#include "absLoginScript.h"
#include "absMount.h"
#include "optAppearance.h"
#include "optBREProperties.h"
#include "optExternalApps.h"
#include "optQonfTrayApp.h"
#include "tvcConventions.h"
#include "vkIniRegister.h"

#include <string>

// Reads and writes the settings files of the programs: the per-user files
// under $HOME/.tarvex/tvc and the administrator's files under
// "/etc/opt/tarvex/tvc", which it never writes. It keeps one cached copy of
// each option group: the last value read or written through this object.
// Cheap to make; engines in one process share nothing but the files.
class krnOptionsEngine {
public:
    TVC_EXCEPTION;

    krnOptionsEngine();
    virtual ~krnOptionsEngine();

    // A ';' separates the entries of the stored lists of tree, context, server
    // and script names, so a name holding one would come back as two. Such a
    // name is refused where it is typed or passed, in these words.
    static bool isListableName(const std::string& name);
    static std::string unlistableNameMessage(const std::string& name);
    krnOptionsEngine(const krnOptionsEngine&) = delete;
    krnOptionsEngine& operator=(const krnOptionsEngine&) = delete;

    // Option groups.
    void reinitUserRegister();
    optAppearance getAppearanceOptions();
    void setAppearanceOptions(optAppearance group);
    optExternalApps getExternalAppsOptions();
    void setExternalAppsOptions(optExternalApps group);
    optQonfTrayApp getQonfTrayAppOptions();
    optBREProperties getBREPropertiesOptions();
    void ClearLoginHistory();
    bool isRootUser();
    bool isDotsAllowed();
    bool isBroadcastEnabled();

    // Start-up login profile and login-script histories.
    absLoginObject loadLoginProfile();
    void saveLoginProfile(const absLoginObject& login);
    void deleteLoginProfile();
    bool getAutomaticallyLogin();
    absHistory getLoginScriptHistory();
    void setLoginScriptHistory(absHistory history);
    void addLoginScriptToHistory(std::string script);
    absHistory getProfileScriptHistory();
    void setProfileScriptHistory(absHistory history);
    void addProfileScriptToHistory(std::string script);
    absLoginScript& processLoginScriptHistory(absLoginScript& script);
    void saveLoginScriptHistory(const absLoginScript& script);

    // The administrator's settings, the start-up mode and the desktop's tools.
    std::string getDefaultTree();
    std::string getDefaultServer();
    std::string getDefaultContext();
    bool isAdvancedButton();
    bool isClearUsername();
    std::string getMapLinkDefaultLocation();
    char getFirstNetworkDrive();
    // 1 offered; 2 refused by the administrator; 3 credential-store package
    // missing; 4 package older than 1.6; 5 root user; 6 credential store not
    // configured; 0 an unrecognised debugging override.
    unsigned int getLoginStartupMode();
    absDhcpInfo getDhcpPreferences();
    absDhcpInfo getDhcpLeaseInfo();
    std::string getDefaultFileManager();
    std::string getDefaultOpenCommand();
    void addStartupMap(const absMount& mount);
    void removeStartupMap(const std::string& localPath);

    // The directory the per-user register works in.
    std::string getUserLocation() const { return m_UserRegister.getLocation(); }

private:
    absHistory readHistory(const char* key);
    void storeHistory(const char* key, const absHistory& history);
    void addToHistory(const char* key, const std::string& item);
    std::string readSystemItem(const char* file, const char* key, const char* defaultValue);
    std::string readAppearanceText();

    vkIniRegister m_UserRegister;
    vkIniRegister m_SystemRegister;
    optAppearance m_Appearance;
    optExternalApps m_ExternalApps;
    optQonfTrayApp m_QonfTrayApp;
    optBREProperties m_BREProperties;
};
