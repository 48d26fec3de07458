#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmChangePass;
}

// The generated form of the change-password dialog: the banner, the user,
// tree and context of the change, the three password fields and the Ok,
// Cancel and Password Policy buttons.
class frmChangePass : public QDialog {
    Q_OBJECT
public:
    explicit frmChangePass(QWidget* parent = nullptr);
    ~frmChangePass() override;

public slots:
    virtual void PushButton_Cancel_Clicked() = 0;
    virtual void PushButton_Ok_Clicked() = 0;
    virtual void PushButton_Policy_Clicked();

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmChangePass> ui;
};
