#include "optAppearance.h"

#include "tvcStringUtils.h"
#include "vkIniRegister.h"

#include <string>

namespace {
const char* const File = "appearance.ini";
const char* const Section = "appearance";
const char* const Key = "usetray";
} // namespace

void optAppearance::save(vkIniRegister* aRegister) {
    aRegister->setItemByPath(File, Section, Key, m_UseTray ? "yes" : "no");
}

void optAppearance::load(vkIniRegister* aRegister) {
    // Only these three spellings switch the icon on; "on" or an empty value do not.
    std::string text = aRegister->getItemByPath(File, Section, Key, "yes");
    UpperCase(text);
    m_UseTray = text == "YES" || text == "TRUE" || text == "1";
}

bool optAppearance::equals(const optAppearance& other) const {
    return m_UseTray == other.m_UseTray;
}
