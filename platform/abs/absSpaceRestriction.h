#pragma once

// A space limit in kilobytes. Unlimited is its own state (the default); a
// limit of 0 KB is the full restriction (nothing may be written).
class absSpaceRestriction {
public:
    absSpaceRestriction();
    // A limit of maxInKb.
    static absSpaceRestriction limitedTo(double maxInKb);
    static absSpaceRestriction theFullRestriction();

    bool isUnlimited() const { return m_unlimited; }
    // The user restriction of a volume has the same unlimited state.
    bool isUserUnlimited() const { return m_unlimited; }
    bool isFullyLimited() const { return !m_unlimited && m_maxInKb <= 0.0; }

    // The limit; 0 when unlimited. Setting it makes the restriction limited.
    double getMaxInKb() const { return m_unlimited ? 0.0 : m_maxInKb; }
    void setMaxInKb(double value);
    // What is in use under the limit.
    double getCurrInKb() const { return m_currInKb; }
    void setCurrInKb(double value) { m_currInKb = value; }
    double getTotalInKb() const { return m_totalInKb; }
    void setTotalInKb(double value) { m_totalInKb = value; }

    void TraceDump() const;

private:
    bool m_unlimited = true;
    double m_maxInKb = 0.0;
    double m_currInKb = 0.0;
    double m_totalInKb = 0.0;
};
