#pragma once

#include <string>

class CIniFile;

// The process-wide tracer. Its settings are static: building a CTrace from a
// trace file applies them to the whole process, and they stay after the
// object is gone. Each call writes one whole line with one write, so lines
// from several threads or processes sharing a file never interleave.
//
// Trace file:
//   [trace level]   Debug=1 Info=0 Warning=1 Error=1   ("1"/"yes"/"true" switch a level on)
//   [trace output]  File=<path>                         (absent: standard output)
class CTrace {
public:
    enum Level : unsigned { LevelDebug = 1u, LevelInfo = 2u, LevelWarning = 4u, LevelError = 8u };

    explicit CTrace(const CIniFile& settings);

    static void Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Standard output echo off and on again; calls nest.
    static void ForbidStdOut();
    static void unForbidStdOut();

    // Sets the levels and the file (empty: standard output) directly.
    static void Configure(unsigned levels, const std::string& file);
    static bool isEnabled(Level level);
};
