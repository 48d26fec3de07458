// gbrslpwarning: shows the service-location warning as a program of its own.
// It has no command line of its own; the toolkit takes its options from it.
#include "frmSLPWarningImpl.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"
#include "tvcStandAloneProgram.h"

int main(int argc, char** argv) {
    tvcConfigureTrace("gbrslpwarning.ini");
    tvcStandAloneOptions options;
    // The warning needs no network.
    options.startsProtocol = false;
    return tvcRunStandAlone(
        argc, argv,
        [](qtTVCApplication2& program, int& result) {
            frmSLPWarningImpl dialog(nullptr);
            program.setMainWidget(&dialog);
            result = program.Run(true);
        },
        options);
}
