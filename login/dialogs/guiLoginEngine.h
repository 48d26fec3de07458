#pragma once

#include "absConnection.h"
#include "frmAllConnectionsHolder.h"
#include "frmChangePassImplHolder.h"
#include "frmContextImplHolder.h"
#include "frmLoginImplHolder.h"
#include "frmLogoutImplHolder.h"
#include "frmSelectContextImplHolder.h"
#include "frmSelectTreeToChangePasswordHolder.h"
#include "frmServersImplHolder.h"
#include "frmTreesImplHolder.h"
#include "frmVariablesImplHolder.h"
#include "guiConfirm.h"
#include "krnLoginEngineHolder.h"
#include "krnOptionsEngineHolder.h"
#include "tvcConventions.h"

// The controller of the login family: it owns the business login engine and
// one instance of each dialog of the family, makes each the first time it is
// asked for, keeps them hidden until asked and shows them on request. Every dialog of the
// family reaches the engine, the business engine, the options engine and its
// sibling dialogs through it. The options engine belongs to whoever made this
// engine and attaches it right after construction.
class guiLoginEngine : public frmLoginImplHolder,
                       public frmLogoutImplHolder,
                       public frmServersImplHolder,
                       public frmContextImplHolder,
                       public frmTreesImplHolder,
                       public frmSelectContextImplHolder,
                       public frmVariablesImplHolder,
                       public frmAllConnectionsHolder,
                       public frmSelectTreeToChangePasswordHolder,
                       public frmChangePassImplHolder,
                       public krnLoginEngineHolder,
                       public krnOptionsEngineHolder {
public:
    TVC_EXCEPTION;

    guiLoginEngine();
    ~guiLoginEngine() override;
    guiLoginEngine(const guiLoginEngine&) = delete;
    guiLoginEngine& operator=(const guiLoginEngine&) = delete;

    // Each hides its dialog and shows it again in its normal state, so the
    // dialog refills itself; they return at once.
    void showLoginForm();
    void showTreesForm();
    void showServersForm();
    void showContextForm();
    void showVariablesForm();
    void showConnectionsForm();
    // The connection is not used: the dialog lists what there is when it shows.
    void showLogoutForm(absConnection connection);
    void showTreeConnectionsChangePassForm();
    // Shows the change-password dialog for whatever tree was handed to it last.
    void showChangePassForm();

    // A program that shows one dialog of the family, or none yet, should not
    // pay at start for all of them. These hide the holders' own: a dialog
    // is made on the first get, and until the engine is torn down each
    // counts as attached, as when all were made with the engine.
#define TVC_MADE_ON_FIRST_USE(Part)                                                                                    \
    bool is##Part##Attached() const;                                                                                   \
    Part* get##Part() const
    TVC_MADE_ON_FIRST_USE(frmLoginImpl);
    TVC_MADE_ON_FIRST_USE(frmLogoutImpl);
    TVC_MADE_ON_FIRST_USE(frmServersImpl);
    TVC_MADE_ON_FIRST_USE(frmContextImpl);
    TVC_MADE_ON_FIRST_USE(frmTreesImpl);
    TVC_MADE_ON_FIRST_USE(frmSelectContextImpl);
    TVC_MADE_ON_FIRST_USE(frmVariablesImpl);
    TVC_MADE_ON_FIRST_USE(frmAllConnections);
    TVC_MADE_ON_FIRST_USE(frmSelectTreeToChangePassword);
    TVC_MADE_ON_FIRST_USE(frmChangePassImpl);
#undef TVC_MADE_ON_FIRST_USE

private:
    void Initialize();
    void Terminate();

    guiConfirm m_Confirm;
    // Set once Terminate() begins: a dialog asked for while the others are
    // being released is not made again.
    bool m_TornDown = false;
};
