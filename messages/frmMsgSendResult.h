#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmMsgSendResult;
}

// The generated form of the send-result dialog: the logo, the per-recipient report and Ok.
class frmMsgSendResult : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgSendResult(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = {});
    ~frmMsgSendResult() override;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmMsgSendResult> ui;
};
