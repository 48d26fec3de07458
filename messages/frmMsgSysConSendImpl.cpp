// Sends a console message over the connection given by setConnection. The label shows the server
// and the abbreviated user. An empty line is refused with an error box; otherwise the text is
// converted to Latin-1 and passed to the kernel engine, and a box reports sent or not sent, naming
// the server. After a success the text stays, selected.
#define TVC_REVISION "$Revision: 2181 $"
#include "frmMsgSysConSendImpl.h"

#include "QDS.h"
#include "guiMessangerEngine.h"
#include "krnMessangerEngine.h"
#include "tvcConventions.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "ui_frmMsgSysConSend.h"
#include "vkMessageBox.h"

frmMsgSysConSendImpl::frmMsgSysConSendImpl(guiMessangerEngine* engine)
    : frmMsgSysConSend(nullptr, nullptr, false, {}), guiMessangerEngineHolder(engine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
}

frmMsgSysConSendImpl::~frmMsgSysConSendImpl() {
    CTrace::Debug("~frmMsgSysConSendImpl");
}

void frmMsgSysConSendImpl::setConnection(absConnection& connection) {
    TVC_TRACE_METHOD();
    absValueConnectionHolder::setConnection(connection);
    // The full name is the starting value, so if abbreviation throws, the label still shows it.
    std::string user = connection.getUser();
    try {
        QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
        context.setTree(connection.getTree());
        context.addFlags(4);
        user = context.AbbreviateName(connection.getUser());
    } catch (const bcpException&) {
        user = connection.getUser();
    }
    ui->TextLabel_Connection->setText(QString::fromStdString(connection.getServer()) + QLatin1Char('/') +
                                      QString::fromStdString(user));
}

void frmMsgSysConSendImpl::sendMsgToSysCon() {
    TVC_TRACE_METHOD();
    // The server name is read before the send, so both outcome boxes can name it.
    const QString server = QString::fromStdString(getConnection().getServer());
    if (ui->MsgText->text().isEmpty()) {
        vkMessageBox::inform(this, QMessageBox::Critical, tvcTr("Tarvex Message Error:"),
                             tvcTr("You must enter message text before sending a message."));
        return;
    }
    // Only the send is guarded: a failure after it must not be reported as "not sent".
    try {
        // Characters that Latin-1 cannot hold do not survive this conversion.
        const QByteArray text = ui->MsgText->text().toLatin1();
        getguiMessangerEngine()->getkrnMessangerEngine()->SendMsgToSysConsole(getConnection(), text.toStdString());
    } catch (const bcpException& e) {
        // The failure is traced and shown to the user but not passed on.
        tvcTraceException(e);
        vkMessageBox::inform(this, QMessageBox::Information, tvcTr("Send message to system console"),
                             tvcTr("Message not sent to server ") + server + QLatin1Char('.'));
        return;
    }
    vkMessageBox::inform(this, QMessageBox::Information, tvcTr("Send message to system console"),
                         tvcTr("Message sent to server ") + server + QLatin1Char('.'));
    // Selecting the text means typing replaces it, while another Send repeats the same text.
    ui->MsgText->selectAll();
}
