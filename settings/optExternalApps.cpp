/*
 * Stores the two browser commands in the per-user file history, in the section external
 * applications, and compares them as exact texts.
 */
#include "optExternalApps.h"

#include "vkIniRegister.h"

namespace {
const char* const File = "history";
const char* const Section = "external applications";
} // namespace

void optExternalApps::save(vkIniRegister* aRegister) {
    aRegister->setItemByPath(File, Section, "DefaultFileBrowser", m_DefaultFileBrowser);
    aRegister->setItemByPath(File, Section, "DefaultInternetBrowser", m_DefaultInternetBrowser);
}

void optExternalApps::load(vkIniRegister* aRegister) {
    // A missing key gives the KDE commands konqueror and kfmclient exec, whichever desktop is
    // running.
    m_DefaultFileBrowser = aRegister->getItemByPath(File, Section, "DefaultFileBrowser", "konqueror");
    m_DefaultInternetBrowser = aRegister->getItemByPath(File, Section, "DefaultInternetBrowser", "kfmclient exec");
}

bool optExternalApps::equals(const optExternalApps& other) const {
    return m_DefaultFileBrowser == other.m_DefaultFileBrowser &&
           m_DefaultInternetBrowser == other.m_DefaultInternetBrowser;
}
