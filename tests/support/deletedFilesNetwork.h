#pragma once

namespace tvctest {

// Tree ACME with alice.Acme "alice-pw" and admin.Acme "admin-pw" (supervisor of
// FS1/DATA); FS1/DATA holds deleted files at three levels of docs/, one of 0 bytes,
// and one (clash.txt) whose name a live file has taken again. Alice has all rights
// but supervisory in docs/.
extern const char* const kDeletedFilesNetwork;

} // namespace tvctest
