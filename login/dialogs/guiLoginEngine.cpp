// Makes and unmakes the login family. The constructor attaches a new business login engine pointed
// at this engine's confirm object. Each dialog getter builds its dialog the first time it is asked
// for, and Terminate deletes whatever exists in a fixed sequence. The show methods share one
// helper that hides a dialog and shows it in its normal state.
#define TVC_REVISION "$Revision: 2982 $"
#include "guiLoginEngine.h"

#include "frmAllConnections.h"
#include "frmChangePassImpl.h"
#include "frmContextImpl.h"
#include "frmLoginImpl.h"
#include "frmLogoutImpl.h"
#include "frmSelectContextImpl.h"
#include "frmSelectTreeToChangePassword.h"
#include "frmServersImpl.h"
#include "frmTreesImpl.h"
#include "frmVariablesImpl.h"
#include "krnLoginEngine.h"

guiLoginEngine::guiLoginEngine() {
    TVC_TRACE_METHOD();
    try {
        Initialize();
    } catch (...) {
        // No engine comes of it: what was made so far goes again.
        Terminate();
        // After the cleanup, the caller gets the exception Initialize threw.
        throw;
    }
}

guiLoginEngine::~guiLoginEngine() {
    TVC_TRACE_METHOD();
    // A bcpException from teardown is only traced, because a destructor must not leave by
    // exception.
    try {
        Terminate();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void guiLoginEngine::Initialize() {
    TVC_TRACE_METHOD();
    // Precondition: no business engine is attached yet.
    TVC_ASSERT(!this->iskrnLoginEngineAttached());
    setkrnLoginEngine(new krnLoginEngine());
    // The business engine keeps the address of a member of this object, so Terminate must delete
    // it before that member goes.
    getkrnLoginEngine()->setConfirm(&m_Confirm);
}

namespace {

// Deletes what a holder keeps and empties the holder.
template <class Part, class Holder>
void release(Holder* holder, Part* (Holder::*get)() const, void (Holder::*set)(Part*)) {
    // The holder is emptied before the delete. A destructor that asks for this part meanwhile then
    // finds it detached instead of half-deleted.
    Part* part = (holder->*get)();
    (holder->*set)(nullptr);
    delete part;
}

} // namespace

// In one order whatever order the dialogs were made in: the pickers go before
// the login dialog they write into.
#define TVC_RELEASE(Part)                                                                                              \
    if (Part##Holder::is##Part##Attached())                                                                            \
    release<Part, Part##Holder>(this, &Part##Holder::get##Part, &Part##Holder::set##Part)

void guiLoginEngine::Terminate() {
    TVC_TRACE_METHOD();
    // Raised first, so a dialog whose destructor reaches a sibling through the engine gets the
    // sibling or null, never a freshly made one.
    m_TornDown = true;
    // The qualified holder calls test and fetch only what was really made, and they bypass this
    // engine's first-use overrides.
    TVC_RELEASE(frmChangePassImpl);
    TVC_RELEASE(frmSelectTreeToChangePassword);
    TVC_RELEASE(frmAllConnections);
    TVC_RELEASE(frmTreesImpl);
    TVC_RELEASE(frmSelectContextImpl);
    TVC_RELEASE(frmContextImpl);
    TVC_RELEASE(frmLogoutImpl);
    TVC_RELEASE(frmServersImpl);
    TVC_RELEASE(frmLoginImpl);
    TVC_RELEASE(frmVariablesImpl);
    // Deleted last, after every dialog that might still use it.
    TVC_RELEASE(krnLoginEngine);
}

// The dialogs take the engine they belong to; asking for one does not change
// what the engine is to its caller, hence the const getters.
#define TVC_MADE_ON_FIRST_USE(Part)                                                                                    \
    bool guiLoginEngine::is##Part##Attached() const {                                                                  \
        return !m_TornDown || Part##Holder::is##Part##Attached();                                                      \
    }                                                                                                                  \
    Part* guiLoginEngine::get##Part() const {                                                                          \
        TVC_TRACE_METHOD();                                                                                            \
        if (!m_TornDown && !Part##Holder::is##Part##Attached()) {                                                      \
            guiLoginEngine* engine = const_cast<guiLoginEngine*>(this);                                                \
            engine->set##Part(new Part(engine));                                                                       \
        }                                                                                                              \
        return Part##Holder::get##Part();                                                                              \
    }

// Before teardown, isfrmTreesImplAttached() answers true even when no picker exists, and the first
// getfrmTreesImpl() builds one with this engine. After teardown, both only report the holder.
TVC_MADE_ON_FIRST_USE(frmLoginImpl)
TVC_MADE_ON_FIRST_USE(frmLogoutImpl)
TVC_MADE_ON_FIRST_USE(frmServersImpl)
TVC_MADE_ON_FIRST_USE(frmContextImpl)
TVC_MADE_ON_FIRST_USE(frmTreesImpl)
TVC_MADE_ON_FIRST_USE(frmSelectContextImpl)
TVC_MADE_ON_FIRST_USE(frmVariablesImpl)
TVC_MADE_ON_FIRST_USE(frmAllConnections)
TVC_MADE_ON_FIRST_USE(frmSelectTreeToChangePassword)
TVC_MADE_ON_FIRST_USE(frmChangePassImpl)

namespace {

// Hiding first makes the next show a real one, so a setVisible override runs again, as the trees
// picker's does to refill its list. showNormal also restores a minimized or maximized window.
template <class Dialog> void reshow(Dialog* dialog) {
    dialog->hide();
    dialog->showNormal();
}

} // namespace

void guiLoginEngine::showLoginForm() {
    TVC_TRACE_METHOD();
    reshow(getfrmLoginImpl());
}

void guiLoginEngine::showTreesForm() {
    TVC_TRACE_METHOD();
    reshow(getfrmTreesImpl());
}

void guiLoginEngine::showServersForm() {
    TVC_TRACE_METHOD();
    reshow(getfrmServersImpl());
}

void guiLoginEngine::showContextForm() {
    TVC_TRACE_METHOD();
    reshow(getfrmContextImpl());
}

void guiLoginEngine::showVariablesForm() {
    TVC_TRACE_METHOD();
    reshow(getfrmVariablesImpl());
}

void guiLoginEngine::showConnectionsForm() {
    TVC_TRACE_METHOD();
    reshow(getfrmAllConnections());
}

void guiLoginEngine::showLogoutForm(absConnection) {
    TVC_TRACE_METHOD();
    reshow(getfrmLogoutImpl());
}

void guiLoginEngine::showTreeConnectionsChangePassForm() {
    TVC_TRACE_METHOD();
    reshow(getfrmSelectTreeToChangePassword());
}

void guiLoginEngine::showChangePassForm() {
    TVC_TRACE_METHOD();
    reshow(getfrmChangePassImpl());
}
