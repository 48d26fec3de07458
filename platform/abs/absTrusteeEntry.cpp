/*
 * Keeps eight checked and enabled rights flags and turns the checked ones into an absRights mask
 * and back through kFlagBits, whose index is the flag number.
 */
#include "absTrusteeEntry.h"

#include "absRights.h"

namespace {

// Rights bit of each flag, in flag order.
const std::uint16_t kFlagBits[absTrusteeEntry::FlagCount] = {
    absRights::Supervisor, absRights::Read,   absRights::Write,    absRights::Erase,
    absRights::Create,     absRights::Modify, absRights::FileScan, absRights::AccessControl,
};

// Every accessor guards with this, so flag -1 or 8 reads as false and its writes are refused.
bool inRange(int flag) {
    return flag >= 0 && flag < absTrusteeEntry::FlagCount;
}

} // namespace

absTrusteeEntry::absTrusteeEntry() = default;

bool absTrusteeEntry::isFlagChecked(int flag) const {
    return inRange(flag) && m_checked[flag];
}
bool absTrusteeEntry::isFlagEnabled(int flag) const {
    return inRange(flag) && m_enabled[flag];
}

bool absTrusteeEntry::checkFlag(int flag, bool checked) {
    if (!inRange(flag))
        return false;
    m_checked[flag] = checked;
    return true;
}

bool absTrusteeEntry::enableFlag(int flag, bool enabled) {
    if (!inRange(flag))
        return false;
    m_enabled[flag] = enabled;
    return true;
}

std::uint16_t absTrusteeEntry::getRightsMask() const {
    std::uint16_t mask = 0;
    // With Read and FileScan checked (flags 1 and 6), the mask is 0x1 | 0x40 = 0x41.
    for (int i = 0; i < FlagCount; ++i)
        if (m_checked[i])
            mask = static_cast<std::uint16_t>(mask | kFlagBits[i]);
    return mask;
}

void absTrusteeEntry::setRightsMask(std::uint16_t mask) {
    // Every checked flag is overwritten and mask bits that no flag maps to, such as 0x4, are
    // dropped; the enabled states are left alone.
    for (int i = 0; i < FlagCount; ++i)
        m_checked[i] = (mask & kFlagBits[i]) != 0;
}
