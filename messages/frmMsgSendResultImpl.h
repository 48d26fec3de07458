#pragma once

#include "absObject.h"
#include "bcpMessanger2.h"
#include "frmMsgSendResult.h"
#include "guiExceptionProcessor.h"
#include "guiMessangerEngineHolder.h"
#include "tvcConventions.h"

#include <QIcon>

#include <list>

class QTreeWidget;

// The report after a message to users: one row per recipient with its
// connection number, a sent or not-sent mark and the server's word on the
// delivery, sorted by name.
class frmMsgSendResultImpl : public frmMsgSendResult, public guiMessangerEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmMsgSendResultImpl(guiMessangerEngine* engine);
    ~frmMsgSendResultImpl() override;

    // Replaces the rows; the n-th result belongs to the n-th recipient. Lists
    // of different length leave the report empty and throw code 0.
    void ReinitGUIResultList(const std::list<absObject>& recipients,
                             const std::list<BCP::bcpMessanger2::SEND_RESULT>& results);
    void clearGUIReportList();

    QTreeWidget* reportList() const;

private:
    QIcon m_SentIcon;
    QIcon m_NotSentIcon;
};
