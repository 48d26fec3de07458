#pragma once

#include "absValueConnectionHolder.h"
#include "frmMsgSysConSend.h"
#include "guiExceptionProcessor.h"
#include "guiMessangerEngineHolder.h"

// Sends one line of text to the console of the server of one connection. The
// text goes out as Latin-1, without a sender header; a box says whether it
// reached the server. The text stays for the next send.
class frmMsgSysConSendImpl : public frmMsgSysConSend,
                             public guiMessangerEngineHolder,
                             public guiExceptionProcessor,
                             public absValueConnectionHolder {
    Q_OBJECT
public:
    explicit frmMsgSysConSendImpl(guiMessangerEngine* engine);
    ~frmMsgSysConSendImpl() override;

    // Sends to this connection's server from now on and names it above the text.
    void setConnection(absConnection& connection) override;

public slots:
    void sendMsgToSysCon() override;
};
