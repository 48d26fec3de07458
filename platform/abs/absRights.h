/*
 * Wraps a 16-bit rights mask with per-bit get and set; each Bits value names one right.
 */
#pragma once

#include <cstdint>

// A file-system rights mask.
class absRights {
public:
    enum Bits : std::uint16_t {
        Read = 0x1,
        Write = 0x2,
        // No 0x4 bit is defined, which is why AllRights is 0x1FB rather than 0x1FF.
        Create = 0x8,
        Erase = 0x10,
        AccessControl = 0x20,
        FileScan = 0x40,
        Modify = 0x80,
        Supervisor = 0x100,
    };
    // Every right above together (what Supervisor implies).
    static constexpr std::uint16_t AllRights = 0x1FB;

    explicit absRights(std::uint16_t mask = 0);

    std::uint16_t getMask() const { return m_mask; }
    void setMask(std::uint16_t mask) { m_mask = mask; }
    // Given several bits at once, this is true if any one of them is set.
    bool getFlag(std::uint16_t bit) const { return (m_mask & bit) != 0; }
    void setFlag(std::uint16_t bit, bool on);

    bool operator==(const absRights& other) const { return m_mask == other.m_mask; }

private:
    std::uint16_t m_mask = 0;
};
