#pragma once

#include "absMntEntryList.h"
#include "krnConnectionEngineHolder.h"
#include "krnOptionsEngineHolder.h"
#include "tvcConventions.h"

#include <string>

class QString;

// The business side of directory mapping: maps a server directory at a local
// link path, removes such a mapping, lists the workstation's mappings and
// opens the desktop's file manager on a local directory. Keeps no state
// between calls.
class krnMountEngine : public krnOptionsEngineHolder, public krnConnectionEngineHolder {
public:
    TVC_EXCEPTION;

    krnMountEngine();
    virtual ~krnMountEngine();

    // Maps remotePath ("VOL:dir\sub") of the server at localMountPoint.
    void Mount(const std::string& serverName, const std::string& localMountPoint, const std::string& remotePath);
    // Removes the mapping at localMountPoint; a mapping still in use fails with DRIVE_IN_USE.
    void Unmount(const std::string& localMountPoint);
    // Every mapping of the workstation, in the SDK's order.
    absMntEntryList getMounts();
    // Starts the desktop's file manager on the path and does not wait for it;
    // says so in a box when it cannot be started.
    void openFileManager(const QString& path);
};
