#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmMsgSysConSend;
}

// The generated form of the send-to-console dialog: the connection, the message line, Send and Close.
class frmMsgSysConSend : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgSysConSend(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = {});
    ~frmMsgSysConSend() override;

public slots:
    virtual void sendMsgToSysCon() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmMsgSysConSend> ui;
};
