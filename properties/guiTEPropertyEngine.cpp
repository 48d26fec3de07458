/*
 * Holds the business property engine, which the constructor creates and Terminate deletes. Each of
 * the three dialogs is created on its first request and kept until Terminate. Every dialog is
 * given this engine and reaches the business engine through it. The show functions hide before
 * showing, so the dialogs' setVisible overrides reload their data each time.
 */
#include "guiTEPropertyEngine.h"

#include "CTrace.h"
#include "frmBREPropertyImpl.h"
#include "frmRightsFiltersImpl.h"
#include "frmSpaceRestrictionsImpl.h"
#include "krnTEPropertyEngine.h"

guiTEPropertyEngine::guiTEPropertyEngine() : krnTEPropertyEngineHolder(nullptr) {
    TVC_TRACE_METHOD();
    Initialize();
}

guiTEPropertyEngine::~guiTEPropertyEngine() {
    TVC_TRACE_METHOD();
    Terminate();
}

void guiTEPropertyEngine::Initialize() {
    TVC_TRACE_METHOD();
    TVC_ASSERT(!this->iskrnTEPropertyEngineAttached());
    setkrnTEPropertyEngine(new krnTEPropertyEngine());
}

void guiTEPropertyEngine::Terminate() {
    TVC_TRACE_METHOD();
    // The business engine (and its connection) goes first, then the dialogs that were made.
    if (iskrnTEPropertyEngineAttached()) {
        // The engine is deleted while still attached, and only then is the holder cleared.
        delete getkrnTEPropertyEngine();
        setkrnTEPropertyEngine(nullptr);
    }
    delete m_pPropertyForm;
    delete m_pRightsFiltersForm;
    delete m_pSpaceRestrictionsForm;
    // Clearing the pointers makes a second Terminate, such as the one the destructor runs, delete
    // only null pointers, and lets a later get create fresh dialogs.
    m_pPropertyForm = nullptr;
    m_pRightsFiltersForm = nullptr;
    m_pSpaceRestrictionsForm = nullptr;
}

frmBREPropertyImpl* guiTEPropertyEngine::getPropertyForm() {
    TVC_TRACE_METHOD();
    // Created on demand; a dialog that is never asked for is never built.
    if (m_pPropertyForm == nullptr) {
        m_pPropertyForm = new frmBREPropertyImpl(this);
        TVC_ASSERT(this->m_pPropertyForm != __null);
    }
    return m_pPropertyForm;
}

frmRightsFiltersImpl* guiTEPropertyEngine::getRightsFiltersForm() {
    TVC_TRACE_METHOD();
    if (m_pRightsFiltersForm == nullptr) {
        m_pRightsFiltersForm = new frmRightsFiltersImpl(this);
        TVC_ASSERT(this->m_pRightsFiltersForm != __null);
    }
    return m_pRightsFiltersForm;
}

frmSpaceRestrictionsImpl* guiTEPropertyEngine::getSpaceRestrictionsForm() {
    TVC_TRACE_METHOD();
    if (m_pSpaceRestrictionsForm == nullptr) {
        m_pSpaceRestrictionsForm = new frmSpaceRestrictionsImpl(this);
        TVC_ASSERT(this->m_pSpaceRestrictionsForm != __null);
    }
    return m_pSpaceRestrictionsForm;
}

void guiTEPropertyEngine::showRightsFiltersForm() {
    TVC_TRACE_METHOD();
    // Hidden first, so an open dialog is shown again and reloads its data.
    frmRightsFiltersImpl* form = getRightsFiltersForm();
    form->hide();
    form->show();
}

void guiTEPropertyEngine::showSpaceRestrictionsForm() {
    TVC_TRACE_METHOD();
    frmSpaceRestrictionsImpl* form = getSpaceRestrictionsForm();
    form->hide();
    form->show();
}

void guiTEPropertyEngine::showPropertyForMountedDirectory(const std::string& aPath) {
    TVC_TRACE_METHOD();
    CTrace::Debug("guiTEPropertyEngine::showPropertyForMountedDirectory(%s)", aPath.c_str());
    frmBREPropertyImpl* form = getPropertyForm();
    // The refresh comes before show, so the dialog never appears with stale values.
    form->refreshPropertyForm();
    form->show();
}
