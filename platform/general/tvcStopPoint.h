#pragma once

// A named step inside an operation at which a test can kill the process, to see what a
// crash exactly there leaves behind. When the environment variable TVC_STOP_AT names the
// point (alone or among others, separated by commas), the process stops itself (SIGSTOP) on
// reaching it; the test sees the stop (waitpid with WUNTRACED) and kills it with SIGKILL, or
// lets it go on to its next point. Unset, a point costs one getenv.
void tvcStopPoint(const char* point);
