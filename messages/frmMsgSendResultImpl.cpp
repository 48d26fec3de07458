// Fills the send-result report. Each call clears it, pairs the n-th recipient with the n-th result
// code, gives each row a sent or not-sent mark and then sizes every column to its contents.
// Sorting by name is switched on once at construction, so rows take their place as they are added.
#define TVC_REVISION "$Revision: 2181 $"
#include "frmMsgSendResultImpl.h"

#include "lvSendResultItem.h"
#include "tvcMessagePictures.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "ui_frmMsgSendResult.h"

frmMsgSendResultImpl::frmMsgSendResultImpl(guiMessangerEngine* engine)
    : frmMsgSendResult(nullptr, nullptr, false, {}), guiMessangerEngineHolder(engine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    // Each mark from its own picture: which one a row gets depends only on its result code.
    m_SentIcon = QIcon(tvcMessagePictures::sent());
    m_NotSentIcon = QIcon(tvcMessagePictures::notSent());
    QTreeWidget* list = ui->ListView_Report;
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(true);
    list->sortByColumn(lvSendResultItem::NameColumn, Qt::AscendingOrder);
    clearGUIReportList();
}

frmMsgSendResultImpl::~frmMsgSendResultImpl() {
    CTrace::Debug("~frmMsgSendResultImpl");
}

QTreeWidget* frmMsgSendResultImpl::reportList() const {
    return ui->ListView_Report;
}

void frmMsgSendResultImpl::ReinitGUIResultList(const std::list<absObject>& recipients,
                                               const std::list<BCP::bcpMessanger2::SEND_RESULT>& results) {
    TVC_TRACE_METHOD();
    clearGUIReportList();
    // The check comes after the clear, so mismatched lists, for example three recipients and two
    // results, leave an empty report with nothing paired wrongly.
    if (recipients.size() != results.size())
        TVC_THROW(tvcTrUtf8("Invalid response from server"), 0);
    auto result = results.begin();
    for (const absObject& recipient : recipients) {
        auto* row = new lvSendResultItem(ui->ListView_Report, recipient, *result); // the list owns the row
        // Only SEND_OK gets the sent mark; every other code shows not sent.
        row->setIcon(lvSendResultItem::NameColumn, *result == BCP::bcpMessanger2::SEND_OK ? m_SentIcon : m_NotSentIcon);
        ++result;
    }
    // This runs after all rows exist, so the widths fit the longest entries.
    for (int column = 0; column < ui->ListView_Report->columnCount(); ++column)
        ui->ListView_Report->resizeColumnToContents(column);
}

void frmMsgSendResultImpl::clearGUIReportList() {
    TVC_TRACE_METHOD();
    ui->ListView_Report->clear();
}
