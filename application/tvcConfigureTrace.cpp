#include "tvcConfigureTrace.h"

#include "CIniFile.h"
#include "CTrace.h"

void tvcConfigureTrace(const std::string& fileName) {
    CIniFile settings;
    if (settings.Read(fileName) || settings.Read("./Trace/" + fileName)) {
        // The tracer's settings are process-wide; the object itself is not needed afterwards.
        CTrace trace(settings);
    }
}
