#pragma once

#include "absConnection.h"

#include <QByteArray>
#include <QDate>
#include <QIcon>
#include <QString>
#include <QTime>
#include <QTreeWidgetItem>

// One row of the received-message popup: a broadcast message as it arrived,
// how often it has arrived since, whether the user has read it, when it first
// came and the text read in the code page the user picked. The row keeps the
// sender's bytes, so a change of code page always starts from what was received.
class guiMessage : public QTreeWidgetItem {
public:
    enum Column { TextColumn = 0, NumberColumn = 1, TimeColumn = 2, ServerColumn = 3 };

    // Adds the row to the list, which owns it from then on.
    guiMessage(QTreeWidget* list, const QByteArray& rawText, const absConnection& connection, const QString& codePage);
    ~guiMessage() override;

    // The pictures of read and unread rows; the caller keeps them alive while rows exist.
    static void setMsgIcons(const QIcon* readIcon, const QIcon* unreadIcon);

    int getCount() const { return m_Count; }
    // One more arrival of the same message; returns the new count.
    int addRepeat();
    bool markRead();
    bool markUnread();
    bool isRead() const { return m_Read; }

    QString getText() const { return m_Text; }
    const QByteArray& getRawText() const { return m_RawText; }
    absConnection getConnection() const { return m_Connection; }
    QString getServerName() const;
    int getMessageID() const { return m_MessageID; }
    // "Sat Mar 2 2024 14:05:09": date and time of the first arrival.
    QString receivedText() const;
    // Reads the received bytes again in the named code page; an unknown name reads them as UTF-8.
    void decodeText(const QString& codePage);
    // What the popup shows under the list: server, time, count when above 1, and the text.
    QString fullText() const;

    QVariant data(int column, int role) const override;
    // The time column sorts by arrival, whatever the date texts say.
    bool operator<(const QTreeWidgetItem& other) const override;

    // Largest full text in bytes, terminating zero included.
    static constexpr std::size_t FullTextBufferSize = 2048;

private:
    QByteArray m_RawText;
    QString m_Text;
    int m_Count = 1;
    QTime m_Time;
    QDate m_Date;
    bool m_Read = false;
    absConnection m_Connection;
    int m_MessageID = 0;

    static const QIcon* m_ReadMsgIcon;
    static const QIcon* m_UnreadMsgIcon;
    static int m_MaxMessageID;
};
