#pragma once

// Who may write the network's files and folders: the user who made the network, alone. The
// database and the two files SQLite keeps beside it are the owner's alone to read and write
// (0600); the network's folders, the volumes' folders and files below them and the kept bytes of
// deleted files are the owner's alone to write, whatever the umask; the folders of the salvages'
// journals and the purges' marks are the owner's alone (0700). Root's programs reach all of it,
// but change nothing of the owner's: what root's open finds amiss is the owner's next open's to
// mend. Nothing here follows a link, and a volume's file or kept bytes that have another name
// besides their own are left as they are, so no file outside the network is ever changed.

#include <string>

namespace simnet {

class Store;

// The setting that says the volumes' folders and files below them are kept to the owner: made
// so by simnet create, and by the owner's first open of a network an older version made.
constexpr const char* kVolumesKeptSetting = "volumes_kept_to_owner";

// Makes the empty database file of a new network at path, readable and writable by its owner
// alone; fails when something is there already.
void createDatabaseFile(const std::string& path);

// Readies the network's folder (directory) for SQLite's open of its database file (databaseFile
// in it). SQLite opens the names beside it by their names: the log (-wal), the shared-memory file
// (-shm) and a rollback journal (-journal), which it plays back into the database. Where no one
// else can have put anything at those names (the folder is its owner's and open to no one else),
// they are left to SQLite: nothing a live connection uses is ever moved, copied or removed. Where
// someone else may have (an older version left the folder open to all), the owner's process
// mends the folder first (see mendBesideDatabase in the source: others are kept out, and what is
// at a name and is not the network's own is given up without anything it leads to being
// touched); any other process (root opening a user's network), or one that reaches the folder
// through a link, fails with FileFailed naming the file where anything is amiss, and changes
// nothing; so does every process's, where a link at the database's name in a folder others may
// have written in is another user's. The owner's process then takes from the database whatever
// others may do with it, so SQLite makes the files beside it the owner's alone; any other
// process's open of a database others may open fails with FileFailed naming it. A database
// reached through a link is left as it is by every process. A process that is not the
// database's owner (root's) makes a missing log or shared-memory file beforehand as the owner's
// own, so the owner's programs never meet one that SQLite has just made as root.
void readyNamesBesideDatabase(const std::string& directory, const std::string& databaseFile);

// Keeps the network open as store to its owner: its folders, its database and the files beside
// it, the salvage areas (with their journals' and marks' folders, made where they are missing)
// and, where an older version let the umask decide, once, the volumes. Only the process's own
// files and folders are changed.
void keepToOwner(Store& store);

// The same, by the first such call of a process for the network (database names it: its id and
// its file) as the process's user; later calls leave it, as no other user can have changed
// anything since. A process made by fork keeps it again.
void keepToOwnerOnceAProcess(Store& store, const std::string& database);

// Makes the folders of the journals and the marks (Store::JournalFolder, Store::PurgeMarkFolder)
// in the salvage area's folder open as area (a link there is not followed), where it is the
// process's own; what is there already is left as it is.
void makeSalvageAreaFolders(int area, const std::string& path);

} // namespace simnet
