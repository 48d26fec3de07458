#include "qtTVCApplication2.h"

#include "CTrace.h"
#include "CommandEx.h"
#include "LocaleController.h"
#include "tvcFolderLock.h"
#include "tvcGettextTranslator.h"
#include "tvcHomeDirectory.h"
#include "tvcStopPoint.h"
#include "tvcTr.h"
#include "vkApplication.h"
#include "vkBusyWait.h"

#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

QApplication* qtTVCApplication2::m_pQApplication = nullptr;

namespace {

constexpr std::size_t pidFileBytes = 10;

// The whole content of a file, or nothing when it cannot be read.
bool readWholeFile(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    content.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

bool writeWholeFile(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && left == 0;
}

// Creates the folder and its missing parents, each readable by the user alone.
void makeDirectory(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash == std::string::npos)
            return;
    }
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// FNV-1a over the bytes, in hexadecimal: the same for every process and every build.
std::string stableHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Takes a lock of the file without waiting; false with errno set when it is not taken.
bool tryLock(int fd, int operation) {
    int locked;
    do {
        locked = ::flock(fd, operation);
    } while (locked != 0 && errno == EINTR);
    return locked == 0;
}

// How long a copy waits for the lock of a folder. Every writer of the user's settings takes the
// settings folder's for a moment only; one that keeps it longer is stopped (Ctrl-Z) or hangs,
// and must not keep the program from starting.
constexpr std::chrono::seconds folderLockWait(3);

// Closes a descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

enum class InstanceLock { Taken, Held, Unavailable, FolderBusy };

// Takes the lock of the folder, waiting for it no longer than folderLockWait.
InstanceLock lockFolder(int folder) {
    switch (tvcLockFolderWithin(folder, folderLockWait, "instance-lock-folder-busy")) {
    case tvcFolderLock::Taken:
        return InstanceLock::Taken;
    case tvcFolderLock::Busy:
        return InstanceLock::FolderBusy;
    case tvcFolderLock::Failed:
        break;
    }
    return InstanceLock::Unavailable;
}

// Takes the instance's lock on its file, the entry name of the open folder (flock needs no write
// access, so a file the user may only read does). Whatever else is at the name (a link, a
// folder, a file of another user's, one the user may not open at all) is put aside for a new
// file of the user's own; a link is never followed. Copies of the program that start together
// decide this one at a time, under a lock of the folder, so that none of them puts aside the
// file another one has just taken.
InstanceLock takeInstanceLock(int folder, const std::string& name, int& lockFd, std::string& failure) {
    const auto fail = [&failure](const char* what) {
        failure = std::string(what) + ": " + std::strerror(errno);
        return InstanceLock::Unavailable;
    };
    const uid_t user = ::geteuid();
    switch (lockFolder(folder)) {
    case InstanceLock::Taken:
        break;
    case InstanceLock::FolderBusy:
        failure = "another program keeps the folder locked";
        return InstanceLock::FolderBusy;
    default:
        return fail("the folder cannot be locked");
    }

    struct stat status;
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Descriptor file{::openat(folder, name.c_str(), O_RDWR | O_CREAT | flags, 0600)};
    if (file.fd < 0 && errno == EACCES)
        file.fd = ::openat(folder, name.c_str(), O_RDONLY | flags);
    if (file.fd >= 0 && ::fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // Even a file that is not the user's own may be held by a copy that runs.
        if (!tryLock(file.fd, LOCK_EX | LOCK_NB))
            return errno == EWOULDBLOCK ? InstanceLock::Held : fail("the file cannot be locked");
        if (status.st_uid == user || user == 0) {
            std::swap(lockFd, file.fd);
            return InstanceLock::Taken;
        }
    }
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    tvcStopPoint("instance-lock-putting-aside");
    const std::string aside = name + ".aside-" + std::to_string(::getpid());
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT &&
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 &&
        ::renameat(folder, name.c_str(), folder, aside.c_str()) != 0)
        return fail("what is there cannot be put aside");
    file.fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0600);
    if (file.fd < 0)
        return fail("the file cannot be made");
    if (!tryLock(file.fd, LOCK_EX | LOCK_NB))
        return fail("the file cannot be locked");
    CTrace::Warning("The instance lock %s was not a file of the user's own: made anew", name.c_str());
    std::swap(lockFd, file.fd);
    return InstanceLock::Taken;
}

// The settings folder, when it is the user's own (root's programs use any user's).
int openSettingsFolder(const std::string& directory, std::string& failure) {
    Descriptor folder{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat status;
    if (folder.fd < 0 || ::fstat(folder.fd, &status) != 0) {
        failure = std::string("the folder cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    if (status.st_uid != ::geteuid() && ::geteuid() != 0) {
        failure = "the folder is not the user's own";
        return -1;
    }
    return std::exchange(folder.fd, -1);
}

// The user's runtime folder ($XDG_RUNTIME_DIR), when it is what it must be: an absolute path to a
// folder of the user's own that nobody else may enter. The variable is taken as any input is:
// a folder of another user's, or one open to others, could be filled or watched by them.
int openRuntimeFolder(std::string& directory, std::string& failure) {
    const char* variable = std::getenv("XDG_RUNTIME_DIR");
    if (variable == nullptr || variable[0] != '/') {
        failure = "XDG_RUNTIME_DIR is not set to an absolute path";
        return -1;
    }
    directory = variable;
    Descriptor folder{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat status;
    if (folder.fd < 0 || ::fstat(folder.fd, &status) != 0) {
        failure = std::string("the folder cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    if (status.st_uid != ::geteuid() || (status.st_mode & 0777) != 0700) {
        failure = "the folder is not the user's own with mode 0700";
        return -1;
    }
    return std::exchange(folder.fd, -1);
}

// The text with each "%s" replaced by the next value.
std::string filledIn(std::string text, std::initializer_list<std::string> values) {
    std::size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

} // namespace

qtTVCApplication2::qtTVCApplication2() : guiExceptionProcessor(nullptr) {
    TVC_TRACE_METHOD();
}

qtTVCApplication2::qtTVCApplication2(bool singleInstance, std::string instanceName)
    : guiExceptionProcessor(nullptr), m_singleInstance(singleInstance), m_instanceName(std::move(instanceName)) {
    TVC_TRACE_METHOD();
    if (m_singleInstance)
        m_directory = tvcHomeDirectory() + "/.tarvex/tvc";
}

qtTVCApplication2::~qtTVCApplication2() {
    TVC_TRACE_METHOD();
    m_busyWait.reset(); // its box goes before the application
    delete m_pQApplication;
    m_pQApplication = nullptr;
}

void tvcMessageHandler2(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg)
        return;
    std::fprintf(stderr, "Fatal: %s\n", message.toLocal8Bit().constData());
    std::abort();
}

QString qtTVCApplication2::translationDirectory() {
    const char* qtdir = std::getenv("QTDIR");
    if (qtdir == nullptr)
        return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString base = QString::fromLocal8Bit(qtdir);
    return base + (base.endsWith(QLatin1Char('/')) ? QStringLiteral("translations") : QStringLiteral("/translations"));
}

void qtTVCApplication2::Initialize(int& argc, char** argv) {
    TVC_TRACE_METHOD();
    TVC_ASSERT(m_pQApplication == nullptr);
    qInstallMessageHandler(tvcMessageHandler2);
    CTrace::Debug("Setting Locale");
    LocaleController::InitLocale();
    // Decided before anything else happens: a second copy must not touch what
    // the running one uses (its trace folder among them), nor show anything.
    if (m_singleInstance && (!ClaimInstance() || CheckAnotherInstance())) {
        std::fputs(tvcTrUtf8("One instance is already started.\n").c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(0);
    }
    m_pQApplication = new vkApplication(argc, argv, [this](const bcpException& e) { ProcessException(e); });
    // From here on the program has windows: a wait for the network must show itself.
    m_busyWait = std::make_unique<vkBusyWait>();

    // The toolkit's own texts come from its catalogue; a failed load leaves them in English.
    static QTranslator toolkitTranslator;
    (void)toolkitTranslator.load(QStringLiteral("qt_") + QLocale::system().name(), translationDirectory());
    QCoreApplication::installTranslator(&toolkitTranslator);
    // Everything else, the forms included, comes from the system's gettext catalogue.
    // Installed last, it is asked first.
    static tvcGettextTranslator gettextTranslator;
    QCoreApplication::installTranslator(&gettextTranslator);

    applyDesktopFont();
}

int qtTVCApplication2::desktopFontSize() {
    const char* windowManager = std::getenv("WINDOWMANAGER");
    if (windowManager == nullptr || !QString::fromLocal8Bit(windowManager).toUpper().contains(QLatin1String("GNOME")))
        return 0;
    std::string output;
    try {
        CommandEx query;
        query.Execute(std::vector<std::string>{"gconftool-2", "-g", "/desktop/gnome/interface/font_name"});
        output = query.getStdOutResult();
    } catch (const bcpException& e) {
        tvcTraceException(e); // no gconftool-2: the font stays as it is
        return 0;
    }
    // "Sans Bold 10": the size is the last field, and only a whole decimal number counts.
    std::istringstream fields(output);
    std::string field, last;
    while (fields >> field)
        last = field;
    return QString::fromStdString(last).toInt(nullptr, 10);
}

void qtTVCApplication2::applyDesktopFont() {
    const int size = desktopFontSize();
    if (size < 1)
        return;
    QFont font = QApplication::font();
    font.setPointSize(size);
    QApplication::setFont(font);
}

void qtTVCApplication2::setMainWidget(QWidget* widget) {
    TVC_TRACE_METHOD();
    m_mainWidget = widget;
    // A main dialog ends the program when it is done, however it was closed.
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        QObject::connect(dialog, &QDialog::finished, m_pQApplication, &QCoreApplication::quit);
}

int qtTVCApplication2::Run(bool showMainWidget) {
    TVC_TRACE_METHOD();
    TVC_ASSERT(m_pQApplication != nullptr);
    if (showMainWidget && m_mainWidget)
        m_mainWidget->show();
    if (!m_singleInstance)
        return QApplication::exec();
    SaveProcessInformation();
    const int result = QApplication::exec();
    EraseProcessInformation();
    return result;
}

void qtTVCApplication2::ProcessException(bcpException exception) {
    TVC_TRACE_METHOD();
    const bcpException copy(exception);
    guiExceptionProcessor::ProcessException(copy);
    // The toolkit of today has no global library lock to release here.
}

std::string qtTVCApplication2::processFile(const char* suffix) const {
    return m_directory + "/" + processFileName(suffix);
}

std::string qtTVCApplication2::processFileName(const char* suffix) const {
    // The instance name carries the display name; a "/" in it must not open a path of its own.
    std::string stem = m_instanceName;
    for (char& c : stem)
        if (c == '/')
            c = '_';
    // A display name may be longer than a file name can be: such a name keeps its start and
    // ends in a hash of the whole, so that every copy on that display still finds the same files.
    constexpr std::size_t longestSuffix = 5; // ".lock"
    if (stem.size() + longestSuffix > NAME_MAX) {
        const std::string hash = stableHash(stem);
        stem = stem.substr(0, NAME_MAX - longestSuffix - hash.size() - 1) + "#" + hash;
    }
    return stem + suffix;
}

bool qtTVCApplication2::ClaimInstance() {
    TVC_TRACE_METHOD();
    if (m_instanceName.empty() || m_directory.empty())
        return true;
    // Checking the process-information files and writing them later leaves a gap in which
    // a second copy started at the same moment passes the check too. A lock taken on a file
    // has no such gap: the kernel grants it to one process, and takes it back when that
    // process ends however it ends. The descriptors are not handed to the programs the tray
    // starts, so none of them keeps the lock after the tray.
    //
    // The lock is taken in two folders, each with the same name: the user's runtime folder and
    // the settings folder. Either one can fail to hold it: the settings folder may belong to
    // root (a first run with sudo leaves it so), be read-only, or be kept locked by a settings
    // writer that was stopped; the runtime folder may be missing from the environment. A copy
    // takes every lock it can, so a copy that can have only one of them still finds the one
    // that runs, and runs only when no other copy holds a lock of either. The runtime folder
    // comes first: it answers at once, while the settings folder's lock may take its time.
    std::vector<std::string> failures;
    std::string runtimeDirectory, failure;
    const std::string name = processFileName(".lock");
    InstanceLock runtime = InstanceLock::Unavailable;
    struct stat runtimeFolder {};
    if (Descriptor folder{openRuntimeFolder(runtimeDirectory, failure)};
        folder.fd >= 0 && ::fstat(folder.fd, &runtimeFolder) == 0)
        runtime = takeInstanceLock(folder.fd, name, m_runtimeInstanceLock, failure);
    if (runtime == InstanceLock::Held)
        return false;
    if (runtime != InstanceLock::Taken)
        failures.push_back(runtimeDirectory.empty() ? failure : runtimeDirectory + ": " + failure);

    failure.clear();
    makeDirectory(m_directory);
    InstanceLock settings = InstanceLock::Unavailable;
    if (Descriptor folder{openSettingsFolder(m_directory, failure)}; folder.fd >= 0) {
        struct stat status;
        // A runtime folder that is the settings folder itself holds one lock file, this copy's own
        // already: a second lock of it, taken through another descriptor, would not be granted.
        if (runtime == InstanceLock::Taken && ::fstat(folder.fd, &status) == 0 &&
            status.st_dev == runtimeFolder.st_dev && status.st_ino == runtimeFolder.st_ino)
            settings = InstanceLock::Taken;
        else
            settings = takeInstanceLock(folder.fd, name, m_instanceLock, failure);
    }
    if (settings == InstanceLock::Held)
        return false;
    if (settings != InstanceLock::Taken)
        failures.push_back(m_directory + ": " + failure);

    for (const std::string& why : failures)
        CTrace::Warning("The instance lock %s cannot be had: %s", name.c_str(), why.c_str());
    if (settings == InstanceLock::FolderBusy)
        std::fputs(filledIn(tvcTrUtf8("Another program keeps the folder %s locked; the instance lock is not "
                                      "waited for there any longer.\n"),
                            {m_directory})
                       .c_str(),
                   stderr);
    if (runtime != InstanceLock::Taken && settings != InstanceLock::Taken) {
        std::string reasons;
        for (const std::string& why : failures)
            reasons += (reasons.empty() ? "" : "; ") + why;
        std::fputs(filledIn(tvcTrUtf8("The instance lock cannot be had (%s): this copy runs without it, and "
                                      "another one started on this display would run as well.\n"),
                            {reasons})
                       .c_str(),
                   stderr);
    }
    std::fflush(stderr);
    return true; // what was taken is kept open, and so locked, for the rest of the process's life
}

bool qtTVCApplication2::CheckAnotherInstance() {
    TVC_TRACE_METHOD();
    if (m_instanceName.empty() || m_directory.empty())
        return false;

    const int fd = ::open(processFile(".pid").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[pidFileBytes + 1] = {};
    ssize_t n;
    do {
        n = ::read(fd, buffer, pidFileBytes);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    const std::string oldId(buffer); // up to the first NUL byte

    // Only a process id in the kernel's own spelling names a process; anything else in the
    // file is somebody's leftover or worse. Our own id there is a leftover of an earlier boot.
    if (!allDigits(oldId) || oldId.front() == '0' || oldId == std::to_string(::getpid()))
        return false;

    // Another instance: the live process with that id has the very command line that was saved.
    std::string liveCommandLine, savedCommandLine;
    if (!readWholeFile("/proc/" + oldId + "/cmdline", liveCommandLine))
        return false;
    if (!readWholeFile(processFile(".cml"), savedCommandLine))
        return false;
    // A kernel thread or a dying process has an empty command line: never "another tray".
    return !liveCommandLine.empty() && liveCommandLine == savedCommandLine;
}

void qtTVCApplication2::SaveProcessInformation() {
    TVC_TRACE_METHOD();
    if (m_instanceName.empty() || m_directory.empty())
        return;
    makeDirectory(m_directory);
    if (!writeWholeFile(processFile(".pid"), std::to_string(::getpid())))
        return;
    std::string commandLine;
    if (readWholeFile("/proc/self/cmdline", commandLine))
        writeWholeFile(processFile(".cml"), commandLine);
}

void qtTVCApplication2::EraseProcessInformation() {
    TVC_TRACE_METHOD();
    if (m_instanceName.empty() || m_directory.empty())
        return;
    ::unlink(processFile(".pid").c_str());
    ::unlink(processFile(".cml").c_str());
}
