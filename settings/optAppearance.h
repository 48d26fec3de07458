#pragma once

#include "optBase.h"

// Whether the user wants the tray icon: "usetray" in the per-user "appearance.ini".
class optAppearance : public optBase {
public:
    optAppearance() = default;

    void save(vkIniRegister* aRegister) override;
    void load(vkIniRegister* aRegister) override;
    virtual bool equals(const optAppearance& other) const;

    bool getUseTray() const { return m_UseTray; }
    void setUseTray(bool useTray) { m_UseTray = useTray; }

private:
    bool m_UseTray = false;
};
