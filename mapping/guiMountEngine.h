#pragma once

#include "krnMountEngineHolder.h"
#include "tvcConventions.h"

#include <memory>
#include <string>

class absConnection;
class QDialog;
class krnMountEngine;
class frmMountImpl;
class frmUnmountImpl;
class frmProcessListImpl;
class frmSelectMountConnection;

// The GUI side of directory mapping: owns the business engine, the map dialog
// and the disconnect dialog, and makes the list of busy processes and the
// connection picker on first use. Its operations throw; the callers report.
class guiMountEngine : public krnMountEngineHolder {
public:
    TVC_EXCEPTION;

    guiMountEngine();
    virtual ~guiMountEngine();
    guiMountEngine(const guiMountEngine&) = delete;
    guiMountEngine& operator=(const guiMountEngine&) = delete;

    frmMountImpl* getMountForm();
    frmUnmountImpl* getUnmountForm();
    frmSelectMountConnection* getSelectMountConnection();
    frmProcessListImpl* getProcessListForm();

    void ShowMountForm();
    // Shows the map dialog with the server of the connection the user chose as the remote path.
    void ShowMountForm(const absConnection& connection);
    void ShowUnmountForm();
    void ShowMountConnectionForm();
    // Hides, then shows the dialog, so that its own show runs again.
    void ShowDialog(QDialog* aDialog);
    // Lists the processes that keep the mapping at the mount point busy and
    // shows them; throws when no process uses it.
    void ShowProcessList(const std::string& mountPoint);

    virtual int onLogin();
    virtual int onLogout();

private:
    std::unique_ptr<krnMountEngine> m_ownedMountEngine;
    // Made on first use; they live as long as the engine.
    std::unique_ptr<frmSelectMountConnection> m_pSelectMountConnection;
    std::unique_ptr<frmMountImpl> m_pMountForm;
    std::unique_ptr<frmUnmountImpl> m_pUnmountForm;
    std::unique_ptr<frmProcessListImpl> m_pProcessList;
};
