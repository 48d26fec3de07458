#pragma once

#include "absConnection.h"
#include "absFileSystemEntry.h"
#include "absVolumeInfo.h"
#include "krnConnectionEngineHolder.h"
#include "krnOptionsEngineHolder.h"

#include <list>
#include <string>

// Tells the server directory view what lies on a file server: its volumes, and
// the subdirectories of one directory of a volume. Each call attaches to the
// connection the record's reference names and asks the server afresh; nothing
// is kept between calls. The two holder bases stay empty.
class guiFileSystemEngine : public krnOptionsEngineHolder, public krnConnectionEngineHolder {
public:
    guiFileSystemEngine();
    ~guiFileSystemEngine() override;

    // The server's volumes in ascending number. A number whose name query
    // fails is traced and left out; failing to attach to the connection throws.
    std::list<absVolumeInfo> getVolumeList(absConnection connection);
    // The subdirectories of "<volume name>:<path>" in the server's order; every failure passes on.
    std::list<absFileSystemEntry> getFileSystemEntryList(absConnection connection, int volumeNumber, std::string path);

    // Hooks without callers.
    virtual int onLogin();
    virtual int onLogout();
};
