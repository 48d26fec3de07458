#include "traceSettings.h"

#include "tvcConventions.h"
#include "tvcHomeDirectory.h"
#include "tvcUserDirectory.h"

#include <filesystem>

traceSettings::traceSettings() {
    TVC_TRACE_METHOD();
    tvcUserDirectory::locate(*this);
}

traceSettings::~traceSettings() {
    TVC_TRACE_METHOD();
    try {
        sync();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void traceSettings::resetTrace() {
    TVC_TRACE_METHOD();
    // remove_all deletes a symbolic link itself, never what it points to.
    std::error_code ignored;
    std::filesystem::remove_all(tvcHomeDirectory() + "/.tarvex/tvc/Trace", ignored);

    std::error_code missing;
    const bool present = std::filesystem::exists(getLocation() + "/trace.ini", missing);
    try {
        if (!present) {
            setItemByPath("trace.ini", "trace level", "Debug", "0");
            setItemByPath("trace.ini", "trace level", "Info", "0");
            setItemByPath("trace.ini", "trace level", "Warning", "0");
            setItemByPath("trace.ini", "trace level", "Error", "1");
        }
        sync();
    } catch (const bcpException& e) {
        // An unwritable settings folder leaves the user without defaults, not without a tray.
        tvcTraceException(e);
    }
}
