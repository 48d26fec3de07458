/*
 * Sets or clears every bit of the given mask in the stored word.
 */
#include "tvcAttributes.h"

namespace BFS {

void tvcAttributes::setAttribute(std::uint32_t bit, bool on) {
    if (on)
        m_data |= bit;
    else
        m_data &= ~bit;
}

} // namespace BFS
