#pragma once

#include "tvcIniText.h"
#include "tvcTestSupport.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A simulated workstation for the settings: a system root (TVC_SYSROOT) with
// the administrator's folder, a home folder (HOME) and a temporary folder
// (TMPDIR), all fresh and removed afterwards.
class SettingsWorkstation {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    SettingsWorkstation()
        : m_sysroot(m_dir.file("sysroot")), m_home(m_dir.file("home")), m_tmp(m_dir.file("tmp")),
          m_sysrootEnv("TVC_SYSROOT", m_sysroot.c_str()), m_homeEnv("HOME", m_home.c_str()),
          m_tmpEnv("TMPDIR", m_tmp.c_str()) {
        tvctest::writeFile(m_home + "/.keep", "");
        tvctest::writeFile(m_tmp + "/.keep", "");
    }

    const std::string& root() const { return m_dir.path(); }
    const std::string& sysroot() const { return m_sysroot; }
    const std::string& home() const { return m_home; }
    const std::string& tmp() const { return m_tmp; }

    std::string systemFile(const std::string& name) const { return m_sysroot + "/etc/opt/tarvex/tvc/" + name; }
    std::string userFile(const std::string& name) const { return m_home + "/.tarvex/tvc/" + name; }

    void writeSystem(const std::string& name, const std::string& text) const {
        tvctest::writeFile(systemFile(name), text);
    }
    void writeUser(const std::string& name, const std::string& text) const { tvctest::writeFile(userFile(name), text); }
    std::string userText(const std::string& name) const { return tvctest::readFile(userFile(name)); }
    bool userFileExists(const std::string& name) const { return tvctest::pathExists(userFile(name)); }

    // The key/value pairs of one section of an ini file, in file order; nullopt when the section is not there.
    static std::optional<Entries> section(const std::string& path, const std::string& name) {
        const tvcIniText text = tvcIniText::parse(tvctest::readFile(path));
        for (const auto& s : text.sections()) {
            if (s.name != name)
                continue;
            Entries entries;
            for (const auto& line : s.lines)
                if (line.isEntry)
                    entries.emplace_back(line.key, line.value);
            return entries;
        }
        return std::nullopt;
    }
    std::optional<Entries> userSection(const std::string& file, const std::string& name) const {
        return section(userFile(file), name);
    }

private:
    tvctest::TempDir m_dir;
    std::string m_sysroot;
    std::string m_home;
    std::string m_tmp;
    tvctest::ScopedEnv m_sysrootEnv;
    tvctest::ScopedEnv m_homeEnv;
    tvctest::ScopedEnv m_tmpEnv;
};
