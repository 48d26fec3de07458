#pragma once

// True when the client's file-system daemon runs: the process named in its pid
// file exists and was started as the daemon's program, by its exact path.
bool CheckDaemonRunning();
