/*
 * Fills the tray-menu switches from tray_app.conf through the register. load reads each key with
 * "yes" as its fallback and turns the text into a bool with ConvertToBool. save writes nothing, so
 * values only ever flow from the file into the object.
 */
#include "optQonfTrayApp.h"

#include "tvcStringUtils.h"
#include "vkIniRegister.h"

namespace {
const char* const File = "tray_app.conf";
}

void optQonfTrayApp::save(vkIniRegister*) {}

void optQonfTrayApp::load(vkIniRegister* aRegister) {
    // The keys stand outside any section; a missing one leaves its menu entry on.
    auto read = [aRegister](const char* key) { return ConvertToBool(aRegister->getItemByPath(File, "", key, "yes")); };
    m_EnableTrayApp = read("Enable_Tray_App");
    m_TrayAppTrayIcon = read("Tray_App_Tray_Icon");
    m_TarvexLogin = read("Tarvex_Login");
    m_TarvexLogout = read("Tarvex_Logout");
    m_TarvexConnections = read("Tarvex_Connections");
    m_ChangePassword = read("Change_Password");
    m_TarvexMapDirectory = read("Tarvex_Map_Directory");
    m_DisconnectTarvexMappedDirectory = read("Disconnect_Tarvex_Mapped_Directory");
    m_TarvexUtilities = read("Tarvex_Utilities");
    m_UserPreferences = read("User_Preferences");
    m_SystemSettings = read("System_Settings");
    m_TarvexClientDocumentation = read("Tarvex_Client_Documentation");
    m_UserAdministration = read("User_Administration");
}
