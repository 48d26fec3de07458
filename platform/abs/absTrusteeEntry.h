#pragma once

#include <cstdint>
#include <string>

// One trustee assignment at a path: who (name and object ID), where, and
// eight rights, each with a checked state and whether it may be changed.
class absTrusteeEntry {
public:
    enum Flags {
        Supervisor = 0,
        Read = 1,
        Write = 2,
        Erase = 3,
        Create = 4,
        Modify = 5,
        FileScan = 6,
        AccessControl = 7,
    };
    static constexpr int FlagCount = 8;

    absTrusteeEntry();

    const std::string& getUserName() const { return m_userName; }
    void setUserName(const std::string& value) { m_userName = value; }
    const std::string& getVolumePath() const { return m_volumePath; }
    void setVolumePath(const std::string& value) { m_volumePath = value; }
    std::uint32_t getObjectID() const { return m_objectID; }
    void setObjectID(std::uint32_t value) { m_objectID = value; }

    bool isFlagChecked(int flag) const;
    bool isFlagEnabled(int flag) const;
    // Both take the change whether or not the flag is enabled; false only for
    // a flag outside 0..7.
    bool checkFlag(int flag, bool checked);
    bool enableFlag(int flag, bool enabled);

    // The checked flags as a rights mask (absRights bits) and back.
    std::uint16_t getRightsMask() const;
    void setRightsMask(std::uint16_t mask);

private:
    std::string m_userName;
    std::string m_volumePath;
    std::uint32_t m_objectID = 0;
    bool m_checked[FlagCount] = {};
    bool m_enabled[FlagCount] = {true, true, true, true, true, true, true, true};
};
