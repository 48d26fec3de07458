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
        throw;
    }
}

guiLoginEngine::~guiLoginEngine() {
    TVC_TRACE_METHOD();
    try {
        Terminate();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void guiLoginEngine::Initialize() {
    TVC_TRACE_METHOD();
    TVC_ASSERT(!this->iskrnLoginEngineAttached());
    setkrnLoginEngine(new krnLoginEngine());
    getkrnLoginEngine()->setConfirm(&m_Confirm);

    TVC_ASSERT(!this->isfrmLoginImplAttached());
    setfrmLoginImpl(new frmLoginImpl(this));
    TVC_ASSERT(!this->isfrmLogoutImplAttached());
    setfrmLogoutImpl(new frmLogoutImpl(this));
    TVC_ASSERT(!this->isfrmServersImplAttached());
    setfrmServersImpl(new frmServersImpl(this));
    TVC_ASSERT(!this->isfrmContextImplAttached());
    setfrmContextImpl(new frmContextImpl(this));
    TVC_ASSERT(!this->isfrmTreesImplAttached());
    setfrmTreesImpl(new frmTreesImpl(this));
    TVC_ASSERT(!this->isfrmSelectContextImplAttached());
    setfrmSelectContextImpl(new frmSelectContextImpl(this));
    TVC_ASSERT(!this->isfrmVariablesImplAttached());
    setfrmVariablesImpl(new frmVariablesImpl(this));
    TVC_ASSERT(!this->isfrmAllConnectionsAttached());
    setfrmAllConnections(new frmAllConnections(this));
    TVC_ASSERT(!this->isfrmSelectTreeToChangePasswordAttached());
    setfrmSelectTreeToChangePassword(new frmSelectTreeToChangePassword(this));
    TVC_ASSERT(!this->isfrmChangePassImplAttached());
    setfrmChangePassImpl(new frmChangePassImpl(this));
}

namespace {

// Deletes what a holder keeps and empties the holder.
template <class Part, class Holder> void release(Holder* holder, Part* (Holder::*get)() const, void (Holder::*set)(Part*)) {
    Part* part = (holder->*get)();
    (holder->*set)(nullptr);
    delete part;
}

} // namespace

// Not the reverse of the creation order: the pickers go before the login
// dialog they write into.
#define TVC_RELEASE(Part)                                                                                              \
    if (is##Part##Attached())                                                                                          \
    release<Part, Part##Holder>(this, &Part##Holder::get##Part, &Part##Holder::set##Part)

void guiLoginEngine::Terminate() {
    TVC_TRACE_METHOD();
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
    TVC_RELEASE(krnLoginEngine);
}

namespace {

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
