#pragma once

#include "optBase.h"

// The administrator's switches of the entry property dialog's pages,
// "file_browser.conf" in the system-wide directory. Read only: save does nothing.
class optBREProperties : public optBase {
public:
    optBREProperties() = default;

    void save(vkIniRegister* aRegister) override;
    void load(vkIniRegister* aRegister) override;

    bool getFileFolderInformation() const { return m_FileFolderInformation; }
    bool getTarvexRights() const { return m_TarvexRights; }
    bool getVolumeInformation() const { return m_VolumeInformation; }
    bool getVolumeStatistics() const { return m_VolumeStatistics; }

private:
    bool m_FileFolderInformation = true;
    bool m_TarvexRights = true;
    bool m_VolumeInformation = true;
    bool m_VolumeStatistics = true;
};
