#include "guiAdminUtilsEngine.h"

#include "frmScriptEditImpl.h"

guiAdminUtilsEngine::guiAdminUtilsEngine(const std::string& treeName) {
    TVC_TRACE_METHOD();
    setTreeName(treeName);
}

guiAdminUtilsEngine::~guiAdminUtilsEngine() {
    TVC_TRACE_METHOD();
}

frmScriptEditImpl* guiAdminUtilsEngine::getfrmScriptEditImpl() {
    TVC_TRACE_METHOD();
    if (!m_ScriptEditForm) {
        m_ScriptEditForm = std::make_unique<frmScriptEditImpl>();
        m_ScriptEditForm->setTreeName(getTreeName());
    }
    if (!m_ScriptEditForm)
        TVC_THROW("Assertion: this->m_ScriptEditForm != __null", bcpException::AssertionCode);
    return m_ScriptEditForm.get();
}

bool guiAdminUtilsEngine::hasUnsavedChanges() const {
    return m_ScriptEditForm && m_ScriptEditForm->hasUnsavedChanges();
}

bool guiAdminUtilsEngine::holdsEditsOfAnEndedLogin() const {
    return hasUnsavedChanges() && !m_ScriptEditForm->isOfCurrentLogin();
}

void guiAdminUtilsEngine::showScriptEditForm() {
    TVC_TRACE_METHOD();
    frmScriptEditImpl* editor = getfrmScriptEditImpl();
    // Reading the script again would replace what the user has typed and not saved.
    if (editor->hasUnsavedChanges()) {
        editor->raise();
        editor->activateWindow();
        return;
    }
    editor->hide();
    // The plain show: the editor comes back in whatever state the window manager left it.
    editor->show();
}
