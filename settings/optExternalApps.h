#pragma once

#include "optBase.h"

#include <string>

// The commands that start the user's file browser and internet browser,
// section "external applications" of the per-user "history".
class optExternalApps : public optBase {
public:
    optExternalApps() = default;

    void save(vkIniRegister* aRegister) override;
    void load(vkIniRegister* aRegister) override;
    // Letter case counts: the texts are commands.
    virtual bool equals(const optExternalApps& other) const;

    std::string getDefaultFileBrowser() const { return m_DefaultFileBrowser; }
    void setDefaultFileBrowser(const std::string& command) { m_DefaultFileBrowser = command; }
    std::string getDefaultInternetBrowser() const { return m_DefaultInternetBrowser; }
    void setDefaultInternetBrowser(const std::string& command) { m_DefaultInternetBrowser = command; }

private:
    std::string m_DefaultFileBrowser;
    std::string m_DefaultInternetBrowser;
};
