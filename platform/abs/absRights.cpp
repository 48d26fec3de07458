/*
 * Turns the given bits on or off in the stored mask and leaves every other bit as it was.
 */
#include "absRights.h"

absRights::absRights(std::uint16_t mask) : m_mask(mask) {}

void absRights::setFlag(std::uint16_t bit, bool on) {
    if (on)
        m_mask = static_cast<std::uint16_t>(m_mask | bit);
    else
        m_mask = static_cast<std::uint16_t>(m_mask & ~bit);
}
