#pragma once

#include <QDialog>
#include <QPixmap>

#include <memory>

namespace Ui {
class frmLogin;
}

// The generated form of the login dialog: the banner, user name and password,
// and the option tabs (tree, context and server; scripts; start-up login)
// above the OK, Cancel and Advanced buttons.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});
    ~frmLogin() override;

public slots:
    virtual void onContextClicked();
    virtual void onServersClicked();
    virtual void onTreesClicked();
    virtual void PushButton_Advanced_Clicked();
    virtual void PushButton_Cancel_Clicked();
    virtual void onOkClicked();
    virtual void PushButton_Variables_Clicked();
    virtual void CheckBox_DisplayResultWindow_toggled(bool on);
    virtual void onStartWizardClicked();
    virtual void onClearProfileClicked();
    virtual void onLoadProfileClicked();
    virtual void onSaveLoginProfile_toggled(bool on);
    virtual void CheckBox_RunScripts_toggled(bool on);

protected slots:
    // Sets every text of the form again from the message catalogue and clears the password.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmLogin> ui;
    QPixmap image0; // the logo the form was drawn with
    QPixmap image1; // empty
};
