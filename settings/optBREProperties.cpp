/*
 * Loads the administrator's four page switches from file_browser.conf, each one on unless the file
 * says otherwise, and never writes them.
 */
#include "optBREProperties.h"

#include "tvcStringUtils.h"
#include "vkIniRegister.h"

namespace {
const char* const File = "file_browser.conf";
}

void optBREProperties::save(vkIniRegister*) {}

void optBREProperties::load(vkIniRegister* aRegister) {
    // Each key is read from the file's unnamed section with the default yes.
    auto read = [aRegister](const char* key) { return ConvertToBool(aRegister->getItemByPath(File, "", key, "yes")); };
    m_FileFolderInformation = read("File_Folder_Information");
    m_TarvexRights = read("Tarvex_Rights");
    m_VolumeInformation = read("Volume_Information");
    m_VolumeStatistics = read("Volume_Statistics");
}
