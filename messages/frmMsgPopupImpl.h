#pragma once

#include "absConnection.h"
#include "frmMsgPopup.h"
#include "guiExceptionProcessor.h"
#include "guiMessangerEngineHolder.h"
#include "tvcConventions.h"

#include <QByteArray>
#include <QIcon>
#include <QString>

class guiMessage;
class QTreeWidget;

// The tray's window for received broadcast messages. An arrival equal to a
// listed message (same connection, same bytes) counts that row up and marks it
// unread again instead of adding a row. Selecting a row shows its full text,
// as plain text, and marks it read. Reply opens the send-message dialog on the
// message's connection with the sender preselected when the message carries
// the sender header of the send-message dialog.
class frmMsgPopupImpl : public frmMsgPopup, public guiMessangerEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmMsgPopupImpl(guiMessangerEngine* engine);
    ~frmMsgPopupImpl() override;

    // Lists the message, or counts a repeat of a listed one; returns the message's count.
    virtual int addMsg(const QByteArray& text, const absConnection& connection);

    QString getCodePage() const { return m_CodePage; }
    QTreeWidget* messageList() const;

    // The sender a message names in its header: user name and connection number.
    // False when the text does not start with a sender header.
    static bool parseSender(const QString& text, std::string* user, int* connectionNumber);

public slots:
    void clearAll() override;
    void clearSelectedMsg() override;
    void onSelectionChanged() override;
    void replyOnMsg() override;
    void updateNumber() override;
    void updateText() override;
    void onActivated(int index) override;

private:
    guiMessage* selectedMessage() const;

    QString m_CodePage;
    QIcon m_ReadIcon;
    QIcon m_UnreadIcon;
};
