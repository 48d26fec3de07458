#pragma once

#include "tvcIniText.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A register of ini files kept in one directory.
//
// Files are read when first asked for and then served from a cache until
// reinit(). Changes are made in the cache and remembered; sync() writes only
// the files changed through this register. Each such file is re-read under a
// lock on the directory, the remembered changes are applied to what is on disk
// now, and the result replaces the file through a fsync'd temporary file and a
// rename. So a reader never sees a half-written file, and whatever another
// program wrote meanwhile, to other files or to other keys, is kept.
//
// Unsynced changes are dropped with the object: owners sync before they go.
class vkIniRegister {
public:
    vkIniRegister();
    virtual ~vkIniRegister();
    vkIniRegister(const vkIniRegister&) = delete;
    vkIniRegister& operator=(const vkIniRegister&) = delete;

    // Makes dir the register's folder, creating it (and missing parents) with
    // mode 0700 unless createMissing is false (system folders belong to the
    // administrator). True when the folder is there and can be read and, when
    // created on demand, written.
    // The location is taken even when refused, so a register over a read-only
    // or missing system folder still answers its defaults. A new location
    // starts with an empty cache; unsynced changes of the old one are dropped.
    bool setLocation(const std::string& dir, bool createMissing = true);
    std::string getLocation() const;

    // Forgets what was read: the next reads see the files as they are on disk
    // now. Changes not yet synced are kept and stay visible.
    void reinit();

    // The value of key in section ("" = the keys before any section header) of
    // file (relative to the location). A key that is there with an empty value
    // reads as ""; a missing file, section or key gives defaultValue.
    std::string getItemByPath(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue) const;
    // Creates the file and the section when needed; everything else stays.
    // Throws bcpException for a name or value that would not read back the
    // same (a line break, or a key that is not one).
    void setItemByPath(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value);
    // The section and its keys go; a missing one is no error.
    void RemoveSection(const std::string& file, const std::string& section);

    // Writes the files changed since the last sync (new ones with mode 0600,
    // existing ones keep theirs). Throws bcpException when one cannot be
    // written; the changes of that file and of those not reached stay pending.
    void sync();

    // For changes computed from what is read: runs work with the folder's
    // writer lock held, then syncs before letting go. Reads inside work see the
    // files as they are on disk now, and no other writer of the folder can
    // write between those reads and this write. Not to be nested.
    void exclusive(const std::function<void()>& work);

private:
    struct Change {
        bool removesSection = false;
        std::string section;
        std::string key;
        std::string value;
    };
    struct CachedFile {
        bool loaded = false;
        tvcIniText text;
        std::vector<Change> pending;
    };

    std::string pathOf(const std::string& file) const;
    CachedFile& cached(const std::string& file) const;
    void record(const std::string& file, Change change);
    void writeMerged(const std::string& file, CachedFile& entry) const;

    static void apply(tvcIniText& text, const Change& change);

    std::string m_location;
    // The folder whose lock exclusive() holds, and the descriptor holding it.
    std::string m_lockedFolder;
    int m_lockedFolderFd = -1;
    mutable std::mutex m_mutex;
    mutable std::map<std::string, CachedFile> m_files;
};
