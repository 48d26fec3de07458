#pragma once

#include "absConnection.h"
#include "absObject.h"
#include "bcpMessanger2.h"
#include "frmMsgPopupImplHolder.h"
#include "frmMsgSendImplHolder.h"
#include "frmMsgSendResultImplHolder.h"
#include "frmMsgSysConSendImplHolder.h"
#include "frmSelectSendToConsoleConnectionHolder.h"
#include "frmSelectSendToUserConnectionHolder.h"
#include "krnMessangerEngineHolder.h"
#include "tvcConventions.h"

#include <QWidget>

#include <list>
#include <memory>
#include <string>

class QTimer;

// The tray's messaging tool. It owns the business engine and one of each
// messaging dialog for its whole life, polls every connection of the
// workstation for broadcast messages every 2000 ms and hands what arrives to
// the popup, and opens the dialogs for the tray menu, the pickers, the popup
// and the send dialog. A hidden widget: it is never shown.
class guiMessangerEngine : public QWidget,
                           public frmMsgSysConSendImplHolder,
                           public frmMsgPopupImplHolder,
                           public frmMsgSendImplHolder,
                           public frmMsgSendResultImplHolder,
                           public krnMessangerEngineHolder,
                           public frmSelectSendToUserConnectionHolder,
                           public frmSelectSendToConsoleConnectionHolder {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit guiMessangerEngine(QWidget* parent = nullptr);
    ~guiMessangerEngine() override;

    int getSpyInterval() const { return m_spyInterval; }
    void setSpyInterval(int milliseconds) { m_spyInterval = milliseconds; }
    const QTimer* spyTimer() const { return m_pSpyTimer.get(); }

    // Opens the send-message dialog on the connection; with a user name it
    // preselects that user's row of exactly that connection number, if listed.
    void ShowSendToUserForm(absConnection connection, std::string userName, int connectionNumber);
    void ShowSendToConsoleForm(absConnection connection);
    void ShowSendResult(std::list<absObject>& recipients, std::list<BCP::bcpMessanger2::SEND_RESULT>& results);
    void showSendResultForm();
    void showSelectSendToUserConnectionForm();
    void showSelectSendToConsoleConnectionForm();
    void showPopupForm();

public slots:
    // One poll: reads every waiting message and shows those read in the popup.
    void onTimeToSpy();

private:
    void Initialize();
    void Terminate();
    // Brings the popup to the front after a poll that read messages.
    void bringPopupForward();

    std::unique_ptr<QTimer> m_pSpyTimer;
    int m_spyInterval = 2000;

    // The owners of the parts; the holders only reach them.
    std::unique_ptr<krnMessangerEngine> m_krnMessangerEngine;
    std::unique_ptr<frmMsgSysConSendImpl> m_frmMsgSysConSendImpl;
    std::unique_ptr<frmMsgSendImpl> m_frmMsgSendImpl;
    std::unique_ptr<frmMsgPopupImpl> m_frmMsgPopupImpl;
    std::unique_ptr<frmMsgSendResultImpl> m_frmMsgSendResultImpl;
    std::unique_ptr<frmSelectSendToConsoleConnection> m_frmSelectSendToConsoleConnection;
    std::unique_ptr<frmSelectSendToUserConnection> m_frmSelectSendToUserConnection;
};
