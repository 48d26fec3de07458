#include "krnMountEngine.h"

#include "BRSdk.h"
#include "CommandEx.h"
#include "bcpConnection2.h"
#include "bcpErrorCodes.h"
#include "krnOptionsEngine.h"
#include "tvcTr.h"
#include "vkMessageBox.h"

#include <QPushButton>

#include <vector>

krnMountEngine::krnMountEngine() = default;

krnMountEngine::~krnMountEngine() = default;

void krnMountEngine::Mount(const std::string& serverName, const std::string& localMountPoint,
                           const std::string& remotePath) {
    CTrace::Debug("krnMountEngine::Mount([%s], [%s], [%s])", serverName.c_str(), localMountPoint.c_str(),
                  remotePath.c_str());
    BCP::bcpConnection2 connection(0, 0);
    connection.OpenConnByName(serverName, 0x8000, 8, 0x8000);
    const int result = BRSetDriveBase2(localMountPoint.c_str(), connection.getConnHandle(), 0, remotePath.c_str(), 0);
    if (result == 0)
        return;
    std::string description = tvcTrUtf8("Cannot perform mount operation. Error:") + "BRSetDriveBase2:";
    if (result == BCP::DRIVE_IN_USE)
        description += tvcTrUtf8("Driver in use.");
    else if (result == BCP::INVALID_PATH)
        description += tvcTrUtf8("Invalid Path.");
    TVC_THROW(description, result);
}

void krnMountEngine::Unmount(const std::string& localMountPoint) {
    CTrace::Debug("krnMountEngine::Unmount(%s)", localMountPoint.c_str());
    const int result = BRDeleteDriveBase2(localMountPoint.c_str());
    if (result == 0)
        return;
    std::string description = tvcTrUtf8("Cannot perform unmount operation. Error:") + "BRDeleteDriveBase2:";
    if (result == BCP::INVALID_PATH)
        description += tvcTrUtf8("INVALID PATH");
    TVC_THROW(description, result);
}

absMntEntryList krnMountEngine::getMounts() {
    TVC_TRACE_METHOD();
    absMntEntryList mounts;
    std::uint32_t count = 0;
    // Only "no mappings" means none: any other failure of the count is said, as the listing's is.
    const int counted = BRGetMappedDrives(nullptr, &count);
    if (counted == BCP::NO_MORE_MAPPINGS)
        return mounts;
    if (counted != 0)
        TVC_THROW(tvcTrUtf8("Error at the function BRGetMappedDrives"), counted);
    // The SDK fills at most count entries and ends them with 0, so a mapping
    // made between the two calls is simply not listed this time.
    std::vector<std::uint32_t> mappings(static_cast<std::size_t>(count) + 1, 0);
    const int result = BRGetMappedDrives(mappings.data(), &count);
    if (result != 0)
        TVC_THROW(tvcTrUtf8("Error at the function BRGetMappedDrives"), result);

    std::vector<char> localPath(8192, 0);
    std::vector<char> dirPath(8192, 0);
    std::uint32_t position = 0;
    std::uint32_t connRef = 0;
    int answer = 0;
    while ((answer = BREnumMappedDrives(mappings.data(), &position, &connRef, 8192, localPath.data(), 8192,
                                        dirPath.data())) == 0) {
        absMntEntry entry;
        entry.setConnRef(connRef);
        entry.setLocalPath(localPath.data());
        entry.setDirPath(dirPath.data());
        mounts.push_back(entry);
    }
    // Only running out of mappings ends the list: a failure is said, not shown as a shorter list.
    if (answer != BCP::NO_MORE_MAPPINGS)
        TVC_THROW(tvcTrUtf8("Error at the function BREnumMappedDrives"), answer);
    return mounts;
}

void krnMountEngine::openFileManager(const QString& path) {
    TVC_TRACE_METHOD();
    if (path.isNull())
        TVC_THROW("Assertion: aPath != __null", bcpException::AssertionCode);
    krnOptionsEngine options;
    const std::string fileManager = options.getDefaultFileManager();
    // An argument vector, detached: the path reaches the file manager as one
    // argument whatever it holds, and the file manager lives on by itself.
    try {
        CommandEx::StartDetached({fileManager, path.toStdString()});
    } catch (const bcpException& e) {
        vkMessageBox box(QMessageBox::Critical, tvcTr("Browse"),
                         tvcTr("Unable to browse directory") + ": [" + path + "]\n" +
                             QString::fromStdString(e.getDescription()));
        box.setDefaultButton(static_cast<QPushButton*>(box.addAnswer(tvcTr("&OK"), 0)));
        box.ask(0);
    }
}
