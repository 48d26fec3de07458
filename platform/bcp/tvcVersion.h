#pragma once

#include "bcpException.h"

#include <string>
#include <utility>

// Versions of the client's installed pieces.
class tvcVersion {
public:
    TVC_EXCEPTION;

    // Codes of the exception.
    enum { NoVersionFile = 1, NoVersionLine = 2 };

    // The kernel file-system module's version: the value of the "Tvxfs Version"
    // line ("Tvxfs Version=1.2.0-11") of /proc/tvxfs/Version. Throws when the
    // module is not loaded (no file) or the file has no such line.
    static std::string TVXFS();
};
