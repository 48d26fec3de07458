#pragma once

// True when the client's file-system daemon runs: the process named in its pid
// file exists and runs the daemon's program, however its path was spelled.
bool CheckDaemonRunning();
