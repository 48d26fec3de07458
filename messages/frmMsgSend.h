#pragma once

#include <QDialog>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class frmMsgSend;
}

// The generated form of the send-message dialog: the connection, the message
// line, the recipient list, the users-only switch and Send, Show Groups, Close.
class frmMsgSend : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgSend(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~frmMsgSend() override;

public slots:
    virtual void CheckBox_ShowUsers_StateChanged(int state) = 0;
    virtual void Send_Clicked() = 0;
    virtual void Sweetch_Clicked() = 0;
    virtual void OnDoubleClicked(QTreeWidgetItem* item) = 0;
    virtual void OnSelectionChanged() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmMsgSend> ui;
};
