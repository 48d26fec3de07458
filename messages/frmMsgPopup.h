#pragma once

#include <QDialog>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class frmMsgPopup;
}

// The generated form of the received-message popup: the logo, the message
// list, the code-page choice, the full text, Clear, Clear All, Reply and the
// message number.
class frmMsgPopup : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgPopup(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});
    ~frmMsgPopup() override;

public slots:
    virtual void clearAll() = 0;
    virtual void clearSelectedMsg() = 0;
    virtual void onSelectionChanged() = 0;
    virtual void replyOnMsg() = 0;
    virtual void updateNumber() = 0;
    virtual void updateText() = 0;
    virtual void onActivated(int index) = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmMsgPopup> ui;
};
