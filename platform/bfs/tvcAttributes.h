/*
 * Wraps the 32-bit attribute word of a network entry with named bits and tests. The word is stored
 * exactly as given, so bits without a name here survive setData and getData unchanged.
 */
#pragma once

#include <cstdint>

namespace BFS {

// The attribute mask of a network file or directory.
class tvcAttributes {
public:
    // Each value is a single-bit mask. The gaps between them are bits that have no name here.
    enum Bit : std::uint32_t {
        ReadOnly = 0x1,
        Hidden = 0x2,
        System = 0x4,
        NeedsArchived = 0x20,
        Shareable = 0x80,
        Transactional = 0x1000,
        ImmediatePurge = 0x10000,
        RenameInhibit = 0x20000,
        DeleteInhibit = 0x40000,
        CopyInhibit = 0x80000,
        ImmediateCompress = 0x2000000,
        DontCompress = 0x8000000,
    };

    tvcAttributes() = default;
    explicit tvcAttributes(std::uint32_t data) : m_data(data) {}

    void setData(std::uint32_t data) { m_data = data; }
    std::uint32_t getData() const { return m_data; }
    // Sets or clears the bits of `bit` (a mask; usually one bit).
    void setAttribute(std::uint32_t bit, bool on);
    // True only when every bit of the mask is set: isSet(ReadOnly | Hidden) on 0x1 is false, and
    // isSet(0) is true for any word.
    bool isSet(std::uint32_t bit) const { return (m_data & bit) == bit; }

    bool isReadOnlyAttribute() const { return isSet(ReadOnly); }
    bool isHiddenAttribute() const { return isSet(Hidden); }
    bool isSystemAttribute() const { return isSet(System); }
    bool isNeedsArchivedAttribute() const { return isSet(NeedsArchived); }
    bool isShareableAttribute() const { return isSet(Shareable); }
    bool isTransactionalAttribute() const { return isSet(Transactional); }
    bool isImmediatePurgeAttribute() const { return isSet(ImmediatePurge); }
    bool isRenameInhibitAttribute() const { return isSet(RenameInhibit); }
    bool isDeleteInhibitAttribute() const { return isSet(DeleteInhibit); }
    bool isCopyInhibitAttribute() const { return isSet(CopyInhibit); }
    bool isImmediateCompressAttribute() const { return isSet(ImmediateCompress); }
    bool isDontCompressAttribute() const { return isSet(DontCompress); }

private:
    std::uint32_t m_data = 0;
};

} // namespace BFS
