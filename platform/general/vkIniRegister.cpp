#include "vkIniRegister.h"

#include "CTrace.h"
#include "bcpException.h"
#include "tvcFileDescriptor.h"
#include "tvcFolderLock.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& what, int error, int line) {
    throw bcpException(what + ": " + std::strerror(error), error, __FILE__, line, "Undefined");
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// How long a writer waits for its turn. A write takes the folder's lock for milliseconds; a
// writer that keeps it for this long is stopped or hangs.
constexpr std::chrono::seconds folderLockWait(10);

// Opens a settings folder and waits for its lock: writers of one folder take turns. A change
// whose turn never comes stays pending, for the next sync to write.
tvcFileDescriptor lockFolder(const std::string& folder) {
    tvcFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        fail("Cannot open the folder " + folder, errno, __LINE__);
    switch (tvcLockFolderWithin(fd.get(), folderLockWait)) {
    case tvcFolderLock::Taken:
        return fd;
    case tvcFolderLock::Busy:
        fail("Another program keeps the folder " + folder + " locked", EWOULDBLOCK, __LINE__);
    case tvcFolderLock::Failed:
        break;
    }
    fail("Cannot lock the folder " + folder, errno, __LINE__);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkdir -p with the given mode for every folder it makes; 0 or the errno.
int makeDirectories(const std::string& path, mode_t mode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        const std::string part = path.substr(0, pos);
        if (part.empty() || ::mkdir(part.c_str(), mode) == 0 || errno == EEXIST)
            continue;
        return errno;
    }
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

struct DiskFile {
    bool exists = false;
    int error = 0; // set when the file is there but could not be read
    mode_t mode = 0;
    std::string text;
};

DiskFile readDiskFile(const std::string& path) {
    DiskFile file;
    tvcFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen()) {
        if (errno != ENOENT)
            file.error = errno;
        return file;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        file.error = errno;
        return file;
    }
    file.exists = true;
    file.mode = st.st_mode & 07777;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            file.text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            file.error = errno; // a folder, for one
            file.text.clear();
            break;
        }
    }
    return file;
}

// The temporary files replaceFile() makes for path are "." + name + "." and six
// characters of mkostemp.
bool isTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// Removes the temporaries a writer of path left when it was killed before its
// rename. Called under the folder lock: every writer holds that lock for as long
// as its temporary exists, so any temporary seen then belongs to no live writer.
void removeStaleTemporaries(const std::string& path) {
    const std::string folder = parentOf(path);
    const std::string name = nameOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, name))
            continue;
        const std::string stale = folder + "/" + entry->d_name;
        if (::unlink(stale.c_str()) == 0)
            CTrace::Warning("vkIniRegister: removed %s, left by a writer that did not finish", stale.c_str());
    }
    ::closedir(dir);
}

// Replaces path with text so that readers see either the old or the new file,
// and the new one is on disk before it becomes visible.
void replaceFile(const std::string& path, const std::string& text, mode_t mode, int folderFd) {
    std::string temporary = parentOf(path) + "/." + nameOf(path) + ".XXXXXX";
    tvcFileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.isOpen())
        fail("Cannot create a temporary file beside the settings file " + path, errno, __LINE__);

    struct Unlinker {
        const std::string& name;
        bool armed = true;
        ~Unlinker() {
            if (armed)
                ::unlink(name.c_str());
        }
    } unlinker{temporary};

    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("Cannot write the settings file " + path, errno, __LINE__);
        written += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd.get(), mode) != 0)
        fail("Cannot set the mode of the settings file " + path, errno, __LINE__);
    if (::fsync(fd.get()) != 0)
        fail("Cannot flush the settings file " + path, errno, __LINE__);
    if (::close(fd.release()) != 0)
        fail("Cannot write the settings file " + path, errno, __LINE__);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        fail("Cannot replace the settings file " + path, errno, __LINE__);
    unlinker.armed = false;
    // The rename itself must survive a crash too.
    ::fsync(folderFd);
}

// Refuses an item whose line would not read back as that item, so that a
// value can never break the file it is written to (a line break would start
// a new item, "[a=b]" would be a section header).
void checkWritable(const std::string& section, const std::string& key, const std::string& value) {
    auto hasLineBreak = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw bcpException("A settings item cannot contain a line break (section \"" + section + "\", key \"" + key +
                               "\")",
                           EINVAL, __FILE__, __LINE__, "Undefined");
    // Blanks around a value are not kept; anything else must come back as written.
    const auto first = value.find_first_not_of(" \t");
    const std::string trimmed =
        first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(" \t") - first + 1);
    const tvcIniText probe = tvcIniText::parse((section.empty() ? "" : "[" + section + "]\n") + key + "=" + value);
    const std::string* readBack = probe.find(section, key);
    if (!readBack || *readBack != trimmed)
        throw bcpException("\"" + key + "\" cannot be used as a settings key in section \"" + section + "\"", EINVAL,
                           __FILE__, __LINE__, "Undefined");
}

} // namespace

vkIniRegister::vkIniRegister() = default;

vkIniRegister::~vkIniRegister() = default;

bool vkIniRegister::setLocation(const std::string& dir, bool createMissing) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_location = dir;
    m_files.clear();
    if (m_location.empty())
        return false;
    if (!createMissing)
        return ::access(m_location.c_str(), R_OK | X_OK) == 0;
    const int error = makeDirectories(m_location, 0700);
    if (error != 0) {
        CTrace::Warning("vkIniRegister: cannot use the folder %s: %s", m_location.c_str(), std::strerror(error));
        return false;
    }
    return ::access(m_location.c_str(), R_OK | W_OK | X_OK) == 0;
}

std::string vkIniRegister::getLocation() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_location;
}

void vkIniRegister::reinit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->second.pending.empty()) {
            it = m_files.erase(it);
        } else {
            it->second.loaded = false;
            ++it;
        }
    }
}

std::string vkIniRegister::getItemByPath(const std::string& file, const std::string& section, const std::string& key,
                                         const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string* value = cached(file).text.find(section, key);
    return value ? *value : defaultValue;
}

void vkIniRegister::setItemByPath(const std::string& file, const std::string& section, const std::string& key,
                                  const std::string& value) {
    checkWritable(section, key, value);
    std::lock_guard<std::mutex> lock(m_mutex);
    record(file, Change{false, section, key, value});
}

void vkIniRegister::RemoveSection(const std::string& file, const std::string& section) {
    std::lock_guard<std::mutex> lock(m_mutex);
    record(file, Change{true, section, "", ""});
}

void vkIniRegister::sync() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [file, entry] : m_files)
        if (!entry.pending.empty())
            writeMerged(file, entry);
}

void vkIniRegister::exclusive(const std::function<void()>& work) {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_location.empty())
            throw bcpException("The settings have no folder to be written to", ENOENT, __FILE__, __LINE__, "Undefined");
        folder = parentOf(pathOf("x"));
    }
    if (const int error = makeDirectories(folder, 0700))
        fail("Cannot create the settings folder " + folder, error, __LINE__);
    const tvcFileDescriptor folderFd = lockFolder(folder);

    struct Held {
        vkIniRegister& reg;
        Held(vkIniRegister& r, const std::string& f, int fd) : reg(r) {
            std::lock_guard<std::mutex> lock(reg.m_mutex);
            reg.m_lockedFolder = f;
            reg.m_lockedFolderFd = fd;
        }
        ~Held() {
            std::lock_guard<std::mutex> lock(reg.m_mutex);
            reg.m_lockedFolder.clear();
            reg.m_lockedFolderFd = -1;
        }
    } held(*this, folder, folderFd.get());
    reinit();
    work();
    sync();
}

std::string vkIniRegister::pathOf(const std::string& file) const {
    return m_location.back() == '/' ? m_location + file : m_location + "/" + file;
}

vkIniRegister::CachedFile& vkIniRegister::cached(const std::string& file) const {
    CachedFile& entry = m_files[file];
    if (entry.loaded)
        return entry;
    DiskFile disk;
    if (!m_location.empty()) {
        disk = readDiskFile(pathOf(file));
        if (disk.error != 0)
            CTrace::Warning("vkIniRegister: cannot read %s: %s", pathOf(file).c_str(), std::strerror(disk.error));
    }
    entry.text = tvcIniText::parse(disk.text);
    for (const auto& change : entry.pending)
        apply(entry.text, change);
    entry.loaded = true;
    return entry;
}

void vkIniRegister::record(const std::string& file, Change change) {
    CachedFile& entry = cached(file);
    apply(entry.text, change);
    entry.pending.push_back(std::move(change));
}

void vkIniRegister::apply(tvcIniText& text, const Change& change) {
    if (change.removesSection)
        text.removeSection(change.section);
    else
        text.set(change.section, change.key, change.value);
}

void vkIniRegister::writeMerged(const std::string& file, CachedFile& entry) const {
    if (m_location.empty())
        throw bcpException("The settings file " + file + " has no folder to be written to", ENOENT, __FILE__, __LINE__,
                           "Undefined");
    const std::string path = pathOf(file);
    const std::string folder = parentOf(path);
    if (const int error = makeDirectories(folder, 0700))
        fail("Cannot create the folder " + folder + " of the settings file " + path, error, __LINE__);

    // Writers of this folder take turns, so two programs changing different
    // keys of one file both keep their change. Inside exclusive() the lock is
    // held already (a second flock here would wait for ourselves).
    const bool lockHeld = m_lockedFolderFd >= 0 && m_lockedFolder == folder;
    const tvcFileDescriptor folderFd = lockHeld ? tvcFileDescriptor() : lockFolder(folder);
    const int lockedFd = lockHeld ? m_lockedFolderFd : folderFd.get();

    const DiskFile disk = readDiskFile(path);
    if (disk.error != 0)
        fail("Cannot read the settings file " + path + " before writing it", disk.error, __LINE__);
    tvcIniText merged = tvcIniText::parse(disk.text);
    const std::string before = merged.serialize();
    for (const auto& change : entry.pending)
        apply(merged, change);
    const std::string text = merged.serialize();

    // Changes that change nothing (a value set to what it was, a missing
    // section removed) leave the file alone, in its own spelling.
    const bool unchanged = disk.exists ? text == before : text.empty();
    removeStaleTemporaries(path);
    if (!unchanged) {
        replaceFile(path, text, disk.exists ? disk.mode : 0600, lockedFd);
        CTrace::Debug("vkIniRegister: wrote %s", path.c_str());
    }
    entry.text = std::move(merged);
    entry.loaded = true;
    entry.pending.clear();
}
