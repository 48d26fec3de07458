/*
 * Builds limited and full restrictions and traces their state; setting any limit turns the
 * unlimited state off.
 */
#include "absSpaceRestriction.h"

#include "CTrace.h"

absSpaceRestriction::absSpaceRestriction() = default;

absSpaceRestriction absSpaceRestriction::limitedTo(double maxInKb) {
    absSpaceRestriction restriction;
    restriction.setMaxInKb(maxInKb);
    return restriction;
}

absSpaceRestriction absSpaceRestriction::theFullRestriction() {
    return limitedTo(0.0);
}

void absSpaceRestriction::setMaxInKb(double value) {
    m_unlimited = false;
    // A negative limit is clamped to 0, so limitedTo(-5) is the full restriction.
    m_maxInKb = value < 0.0 ? 0.0 : value;
}

void absSpaceRestriction::TraceDump() const {
    // Sizes are traced rounded to whole KB.
    CTrace::Debug("absSpaceRestriction: Unlimited [%s] Max [%.0f KB] Current [%.0f KB] Total [%.0f KB]",
                  m_unlimited ? "yes" : "no", m_maxInKb, m_currInKb, m_totalInKb);
}
