// Owns a krnOptionsEngine from construction to destruction and passes the appearance option group
// straight through to it. The tray engine pointer is only handed to its holder base. The
// destructor traces an exception from Terminate instead of letting it leave.
#define TVC_REVISION "$Revision: 2982 $"
#include "guiOptionsEngine.h"

#include "krnOptionsEngine.h"

#include <QDialog>

guiOptionsEngine::guiOptionsEngine(tvcTrayEngine* aTrayEngine)
    : krnOptionsEngineHolder(nullptr), tvcTrayEngineHolder(aTrayEngine) {
    TVC_TRACE_METHOD();
    Initialize();
}

guiOptionsEngine::~guiOptionsEngine() {
    TVC_TRACE_METHOD();
    try {
        Terminate();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void guiOptionsEngine::Initialize() {
    TVC_TRACE_METHOD();
    // Initialize must run with no engine attached, so a second call without a Terminate in between
    // fails this check.
    TVC_ASSERT(!this->iskrnOptionsEngineAttached());
    setkrnOptionsEngine(new krnOptionsEngine());
}

void guiOptionsEngine::Terminate() {
    TVC_TRACE_METHOD();
    delete getkrnOptionsEngine();
    setkrnOptionsEngine(nullptr);
}

optAppearance guiOptionsEngine::getAppearanceOptions() {
    TVC_TRACE_METHOD();
    return getkrnOptionsEngine()->getAppearanceOptions();
}

void guiOptionsEngine::setAppearanceOptions(optAppearance group) {
    TVC_TRACE_METHOD();
    getkrnOptionsEngine()->setAppearanceOptions(group);
}

void guiOptionsEngine::ShowDialog(QDialog* aDialog) {
    TVC_TRACE_METHOD();
    TVC_ASSERT(aDialog != __null);
    // Hiding first makes the following show run the dialog's own show again, even when the dialog
    // is already open.
    aDialog->hide();
    aDialog->show();
}

void guiOptionsEngine::ShowOptionsForm() {
    TVC_TRACE_METHOD();
}
