#pragma once

#include <string>

// A package version "[epoch:]version[-release]" ordered the way the package
// manager orders them: digit runs compare as numbers ("1.10" is newer than
// "1.6"), letter runs as text, a digit run is newer than a letter run, and
// a "~" part sorts before everything, even the end ("1.0~rc1" < "1.0").
// The release is compared only when the versions are equal; a missing
// release is older than any release.
class absRPMVersion {
public:
    explicit absRPMVersion(const std::string& text = std::string());

    const std::string& getText() const { return m_text; }
    long getEpoch() const { return m_epoch; }
    const std::string& getVersion() const { return m_version; }
    const std::string& getRelease() const { return m_release; }

    // <0, 0, >0 like strcmp.
    int compare(const absRPMVersion& other) const;
    // The segment comparison alone, for two version or release texts.
    static int compareSegments(const std::string& a, const std::string& b);

    bool operator==(const absRPMVersion& other) const { return compare(other) == 0; }
    bool operator!=(const absRPMVersion& other) const { return compare(other) != 0; }
    bool operator<(const absRPMVersion& other) const { return compare(other) < 0; }
    bool operator<=(const absRPMVersion& other) const { return compare(other) <= 0; }
    bool operator>(const absRPMVersion& other) const { return compare(other) > 0; }
    bool operator>=(const absRPMVersion& other) const { return compare(other) >= 0; }

private:
    std::string m_text;
    long m_epoch = 0;
    std::string m_version;
    std::string m_release;
};
