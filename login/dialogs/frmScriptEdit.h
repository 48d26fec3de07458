#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmScriptEdit;
}

// The generated form of the login-script editor: logo, information text, the
// authenticated user, the script's text edit and the OK, Cancel and Login
// Script Commands buttons.
class frmScriptEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmScriptEdit(QWidget* parent = nullptr);
    ~frmScriptEdit() override;

public slots:
    virtual void pushButton_OK_clicked() = 0;
    virtual void pushButton_Cancel_clicked() = 0;
    virtual void LoginScriptCommands_clicked() = 0;
    virtual void onTextChanged() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmScriptEdit> ui;
};
