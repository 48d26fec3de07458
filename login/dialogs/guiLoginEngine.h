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
// one instance of each dialog of the family, makes them all when it is built,
// keeps them hidden until asked and shows them on request. Every dialog of the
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

private:
    void Initialize();
    void Terminate();

    guiConfirm m_Confirm;
};
