/*
 * Holds thirteen on/off switches for the tray menu's entries, each starting true and each read
 * from outside through its matching getter. The load override of optBase is the only writer, and
 * it replaces every field from the file. Until load has run, the getters report every entry as
 * enabled.
 */
#pragma once

#include "optBase.h"

// The administrator's switches of the tray menu, "tray_app.conf" in the
// system-wide directory. The system only reads them: save does nothing.
class optQonfTrayApp : public optBase {
public:
    optQonfTrayApp() = default;

    void save(vkIniRegister* aRegister) override;
    void load(vkIniRegister* aRegister) override;

    bool getEnableTrayApp() const { return m_EnableTrayApp; }
    bool getTrayAppTrayIcon() const { return m_TrayAppTrayIcon; }
    bool getTarvexLogin() const { return m_TarvexLogin; }
    bool getTarvexLogout() const { return m_TarvexLogout; }
    bool getTarvexConnections() const { return m_TarvexConnections; }
    bool getChangePassword() const { return m_ChangePassword; }
    bool getTarvexMapDirectory() const { return m_TarvexMapDirectory; }
    bool getDisconnectTarvexMappedDirectory() const { return m_DisconnectTarvexMappedDirectory; }
    bool getTarvexUtilities() const { return m_TarvexUtilities; }
    bool getUserPreferences() const { return m_UserPreferences; }
    bool getSystemSettings() const { return m_SystemSettings; }
    bool getTarvexClientDocumentation() const { return m_TarvexClientDocumentation; }
    bool getUserAdministration() const { return m_UserAdministration; }

private:
    // Every field starts true, matching the "yes" fallback that load uses for a missing key, so an
    // object that never loaded answers like one loaded from an empty file.
    bool m_EnableTrayApp = true;
    bool m_TrayAppTrayIcon = true;
    bool m_TarvexLogin = true;
    bool m_TarvexLogout = true;
    bool m_TarvexConnections = true;
    bool m_ChangePassword = true;
    bool m_TarvexMapDirectory = true;
    bool m_DisconnectTarvexMappedDirectory = true;
    bool m_TarvexUtilities = true;
    bool m_UserPreferences = true;
    bool m_SystemSettings = true;
    bool m_TarvexClientDocumentation = true;
    bool m_UserAdministration = true;
};
