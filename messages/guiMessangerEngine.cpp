#define TVC_REVISION "$Revision: 2181 $"
#include "guiMessangerEngine.h"

#include "frmMsgPopupImpl.h"
#include "frmMsgSendImpl.h"
#include "frmMsgSendResultImpl.h"
#include "frmMsgSysConSendImpl.h"
#include "frmSelectSendToConsoleConnection.h"
#include "frmSelectSendToUserConnection.h"
#include "krnMessangerEngine.h"
#include "msgReader.h"
#include "vkBusyWait.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Keeps the tracer's echo to standard output off for one poll, on every way out.
class QuietTrace {
public:
    QuietTrace() { CTrace::ForbidStdOut(); }
    ~QuietTrace() { CTrace::unForbidStdOut(); }
    QuietTrace(const QuietTrace&) = delete;
    QuietTrace& operator=(const QuietTrace&) = delete;
};

} // namespace

guiMessangerEngine::guiMessangerEngine(QWidget* parent) : QWidget(parent) {
    TVC_TRACE_METHOD();
    m_pSpyTimer = std::make_unique<QTimer>();
    Initialize();
}

guiMessangerEngine::~guiMessangerEngine() {
    TVC_TRACE_METHOD();
    Terminate();
    m_pSpyTimer.reset();
}

void guiMessangerEngine::Initialize() {
    TVC_TRACE_METHOD();
    TVC_ASSERT(!this->iskrnMessangerEngineAttached());
    m_krnMessangerEngine = std::make_unique<krnMessangerEngine>();
    setkrnMessangerEngine(m_krnMessangerEngine.get());

    TVC_ASSERT(!this->isfrmMsgSysConSendImplAttached());
    m_frmMsgSysConSendImpl = std::make_unique<frmMsgSysConSendImpl>(this);
    setfrmMsgSysConSendImpl(m_frmMsgSysConSendImpl.get());

    TVC_ASSERT(!this->isfrmMsgSendImplAttached());
    m_frmMsgSendImpl = std::make_unique<frmMsgSendImpl>(this);
    setfrmMsgSendImpl(m_frmMsgSendImpl.get());

    TVC_ASSERT(!this->isfrmMsgPopupImplAttached());
    m_frmMsgPopupImpl = std::make_unique<frmMsgPopupImpl>(this);
    setfrmMsgPopupImpl(m_frmMsgPopupImpl.get());

    TVC_ASSERT(!this->isfrmMsgSendResultImplAttached());
    m_frmMsgSendResultImpl = std::make_unique<frmMsgSendResultImpl>(this);
    setfrmMsgSendResultImpl(m_frmMsgSendResultImpl.get());

    TVC_ASSERT(!this->isfrmSelectSendToConsoleConnectionAttached());
    m_frmSelectSendToConsoleConnection = std::make_unique<frmSelectSendToConsoleConnection>(this);
    setfrmSelectSendToConsoleConnection(m_frmSelectSendToConsoleConnection.get());

    TVC_ASSERT(!this->isfrmSelectSendToUserConnectionAttached());
    m_frmSelectSendToUserConnection = std::make_unique<frmSelectSendToUserConnection>(this);
    setfrmSelectSendToUserConnection(m_frmSelectSendToUserConnection.get());

    connect(m_pSpyTimer.get(), &QTimer::timeout, this, &guiMessangerEngine::onTimeToSpy);
    m_pSpyTimer->setSingleShot(false);
    m_pSpyTimer->start(m_spyInterval);
}

void guiMessangerEngine::Terminate() {
    TVC_TRACE_METHOD();
    if (m_pSpyTimer)
        m_pSpyTimer->stop();
    setfrmSelectSendToConsoleConnection(nullptr);
    m_frmSelectSendToConsoleConnection.reset();
    setfrmSelectSendToUserConnection(nullptr);
    m_frmSelectSendToUserConnection.reset();
    setfrmMsgSendResultImpl(nullptr);
    m_frmMsgSendResultImpl.reset();
    setfrmMsgSysConSendImpl(nullptr);
    m_frmMsgSysConSendImpl.reset();
    setfrmMsgSendImpl(nullptr);
    m_frmMsgSendImpl.reset();
    setfrmMsgPopupImpl(nullptr);
    m_frmMsgPopupImpl.reset();
    setkrnMessangerEngine(nullptr);
    m_krnMessangerEngine.reset();
}

void guiMessangerEngine::onTimeToSpy() {
    TVC_TRACE_METHOD();
    try {
        QuietTrace quiet;
        // A poll is never worth the busy box: a busy network only postpones it to the next tick.
        vkBusyWait::NoWait noWait;
        msgReader reader;
        const std::list<absMessage> messages = reader.readMessages();
        for (const absMessage& message : messages) {
            // The bytes as the sender sent them: the popup reads them in the code page the user picks.
            const QByteArray text(message.getText().data(), static_cast<int>(message.getText().size()));
            getfrmMsgPopupImpl()->addMsg(text, message.getConnection());
        }
        if (!messages.empty())
            bringPopupForward();
    } catch (const bcpException& e) {
        if (e.getCode() == tvcNetworkBusyCode)
            CTrace::Info("Messages are not read this time: the network is busy");
        else
            tvcTraceException(e);
    }
}

void guiMessangerEngine::bringPopupForward() {
    frmMsgPopupImpl* popup = getfrmMsgPopupImpl();
    if (QApplication::focusWidget() != nullptr) {
        // A window of the program takes the user's keys, the popup's own or another: the popup
        // comes to the front and leaves them there. Shown again, a window manager would hand it
        // the keyboard, and the popup's own would lose it as it hides.
        if (!popup->isVisible()) {
            popup->setAttribute(Qt::WA_ShowWithoutActivating);
            popup->show();
            popup->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
        popup->raise();
        return;
    }
    // Shown again it comes to the front; where the user was in it is where they go on.
    const QPointer<QWidget> focus = popup->isVisible() ? popup->focusWidget() : nullptr;
    popup->hide();
    popup->show();
    if (focus)
        focus->setFocus();
}

void guiMessangerEngine::ShowSendToUserForm(absConnection connection, std::string userName, int connectionNumber) {
    CTrace::Debug("ShowSendToUserForm( %s, %d)", userName.c_str(), connectionNumber);
    frmMsgSendImpl* dialog = getfrmMsgSendImpl();
    dialog->setConnection(connection);
    dialog->hide();
    dialog->show();
    if (userName.empty())
        return;
    // Only the row of exactly that connection and user: a message text is no proof of who sent it.
    dialog->selectRecipient(userName, connectionNumber);
}

void guiMessangerEngine::ShowSendToConsoleForm(absConnection connection) {
    TVC_TRACE_METHOD();
    frmMsgSysConSendImpl* dialog = getfrmMsgSysConSendImpl();
    dialog->setConnection(connection);
    dialog->hide();
    dialog->show();
}

void guiMessangerEngine::ShowSendResult(std::list<absObject>& recipients,
                                        std::list<BCP::bcpMessanger2::SEND_RESULT>& results) {
    TVC_TRACE_METHOD();
    getfrmMsgSendResultImpl()->ReinitGUIResultList(recipients, results);
    showSendResultForm();
}

void guiMessangerEngine::showSendResultForm() {
    getfrmMsgSendResultImpl()->hide();
    getfrmMsgSendResultImpl()->show();
}

void guiMessangerEngine::showSelectSendToUserConnectionForm() {
    TVC_TRACE_METHOD();
    getfrmSelectSendToUserConnection()->hide();
    getfrmSelectSendToUserConnection()->show();
}

void guiMessangerEngine::showSelectSendToConsoleConnectionForm() {
    TVC_TRACE_METHOD();
    getfrmSelectSendToConsoleConnection()->hide();
    getfrmSelectSendToConsoleConnection()->show();
}

void guiMessangerEngine::showPopupForm() {
    getfrmMsgPopupImpl()->hide();
    getfrmMsgPopupImpl()->show();
}
