/*
 * Owns the business mount engine and the mapping dialogs, and hands each dialog out through a
 * getter. The map and disconnect dialogs are made in the constructor, while the connection chooser
 * and the process list are made on first request. The Show methods go through ShowDialog, so each
 * dialog's own show runs again. The destructor removes the dialogs before detaching and deleting
 * the business engine they reach through this object.
 */
#include "guiMountEngine.h"

#include "absConnection.h"

#include "frmMountImpl.h"
#include "frmProcessListImpl.h"
#include "frmSelectMountConnection.h"
#include "frmUnmountImpl.h"
#include "krnMountEngine.h"
#include "tvcPathUsers.h"
#include "tvcTr.h"
#include "vkOverrideCursor.h"

guiMountEngine::guiMountEngine() : krnMountEngineHolder(nullptr) {
    TVC_TRACE_METHOD();
    TVC_ASSERT(!this->iskrnMountEngineAttached());
    // The engine is attached before the dialogs are made, so it is reachable from their first use.
    m_ownedMountEngine = std::make_unique<krnMountEngine>();
    setkrnMountEngine(m_ownedMountEngine.get());
    m_pMountForm = std::make_unique<frmMountImpl>(this);
    m_pUnmountForm = std::make_unique<frmUnmountImpl>(this);
}

guiMountEngine::~guiMountEngine() {
    CTrace::Debug("~guiMountEngine");
    // Dialogs go first and the engine last, so no dialog outlives the engine it reaches.
    m_pMountForm.reset();
    m_pUnmountForm.reset();
    m_pProcessList.reset();
    m_pSelectMountConnection.reset();
    setkrnMountEngine(nullptr);
    m_ownedMountEngine.reset();
}

frmMountImpl* guiMountEngine::getMountForm() {
    TVC_ASSERT(this->m_pMountForm != __null);
    return m_pMountForm.get();
}

frmUnmountImpl* guiMountEngine::getUnmountForm() {
    TVC_ASSERT(this->m_pUnmountForm != __null);
    return m_pUnmountForm.get();
}

frmSelectMountConnection* guiMountEngine::getSelectMountConnection() {
    TVC_TRACE_METHOD();
    if (!m_pSelectMountConnection) {
        m_pSelectMountConnection = std::make_unique<frmSelectMountConnection>();
        frmSelectMountConnection* chooser = m_pSelectMountConnection.get();
        // The chooser reports what fails here, as for its other actions.
        QObject::connect(
            chooser, &frmSelectMountConnection::onConnectionSelected, chooser,
            [this, chooser](const absConnection& connection) { chooser->Guarded([&] { ShowMountForm(connection); }); });
    }
    TVC_ASSERT(this->m_pSelectMountConnection != __null);
    return m_pSelectMountConnection.get();
}

frmProcessListImpl* guiMountEngine::getProcessListForm() {
    TVC_TRACE_METHOD();
    if (!m_pProcessList)
        m_pProcessList = std::make_unique<frmProcessListImpl>(this);
    TVC_ASSERT(this->m_pProcessList != __null);
    return m_pProcessList.get();
}

void guiMountEngine::ShowMountForm() {
    TVC_TRACE_METHOD();
    ShowDialog(getMountForm());
}

void guiMountEngine::ShowMountForm(const absConnection& connection) {
    TVC_TRACE_METHOD();
    ShowMountForm();
    // The server goes in with an empty directory part.
    getMountForm()->onMountPathSelected(connection.getServer(), std::string());
}

void guiMountEngine::ShowUnmountForm() {
    TVC_TRACE_METHOD();
    ShowDialog(getUnmountForm());
}

void guiMountEngine::ShowMountConnectionForm() {
    TVC_TRACE_METHOD();
    ShowDialog(getSelectMountConnection());
}

void guiMountEngine::ShowDialog(QDialog* aDialog) {
    TVC_TRACE_METHOD();
    TVC_ASSERT(aDialog != __null);
    // Hiding an already visible dialog first makes show() run setVisible(true) again.
    aDialog->hide();
    aDialog->show();
}

void guiMountEngine::ShowProcessList(const std::string& mountPoint) {
    TVC_TRACE_METHOD();
    vkOverrideCursor wait(Qt::WaitCursor);
    frmProcessListImpl* list = getProcessListForm();
    // The list stays hidden while the processes are gathered, and remains hidden if the lookup
    // throws below.
    list->hide();
    // Read from /proc in this process: no command line is built from the path.
    const std::vector<tvcPathUsers::User> users = tvcPathUsers::find(mountPoint);
    // This is thrown with code 0, so a Guarded caller reports it instead of showing an empty list.
    if (users.empty())
        TVC_THROW(tvcTrUtf8("Cannot allocate processes using the filesystem ") + mountPoint, 0);
    list->setMountPoint(mountPoint);
    list->fillProcessList(QString::fromStdString(tvcPathUsers::listing(mountPoint, users)));
    list->show();
}

int guiMountEngine::onLogin() {
    TVC_TRACE_METHOD();
    return 0;
}

int guiMountEngine::onLogout() {
    TVC_TRACE_METHOD();
    // On logout the disconnect dialog is hidden; both hooks report 0.
    getUnmountForm()->hide();
    return 0;
}
