// gbrslpwarning: shows the service-location warning as a program of its own.
// It has no command line of its own; the toolkit takes its options from it.
#include "bcpException.h"
#include "frmSLPWarningImpl.h"
#include "qtTVCApplication2.h"
#include "tvcConfigureTrace.h"

int main(int argc, char** argv) {
    tvcConfigureTrace("gbrslpwarning.ini");
    int result = 0;
    qtTVCApplication2 program;
    try {
        program.Initialize(argc, argv);
        frmSLPWarningImpl dialog(nullptr);
        program.setMainWidget(&dialog);
        result = program.Run(true);
    } catch (const bcpException& e) {
        program.ProcessException(e);
    }
    return result;
}
