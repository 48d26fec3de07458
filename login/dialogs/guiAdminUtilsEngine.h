#pragma once

#include "tvcConventions.h"

#include <memory>
#include <string>

class frmScriptEditImpl;

// Keeps the login-script editor of one directory tree: makes it the first
// time it is needed, gives it the tree's name and shows it on request. The
// editor goes with the engine.
class guiAdminUtilsEngine {
public:
    TVC_EXCEPTION;

    explicit guiAdminUtilsEngine(const std::string& treeName);
    ~guiAdminUtilsEngine();
    guiAdminUtilsEngine(const guiAdminUtilsEngine&) = delete;
    guiAdminUtilsEngine& operator=(const guiAdminUtilsEngine&) = delete;

    void setTreeName(const std::string& treeName) { m_TreeName = treeName; }
    std::string getTreeName() const { return m_TreeName; }

    // The editor, made on the first call; later calls return the same one.
    frmScriptEditImpl* getfrmScriptEditImpl();
    // Hides the editor and shows it again, which reads the script afresh;
    // an editor open with unsaved changes is only brought to the front.
    void showScriptEditForm();
    // Whether the editor is open with changes the user has not saved.
    bool hasUnsavedChanges() const;
    // Whether the editor holds unsaved changes made under a login of the tree
    // that is no longer the tree's login.
    bool holdsEditsOfAnEndedLogin() const;

private:
    std::string m_TreeName;
    std::unique_ptr<frmScriptEditImpl> m_ScriptEditForm;
};
