#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmConfiguration;
}

// The generated form of the client configuration dialog: the LDAP login
// switches, the tree list and the ordered server list.
class frmConfiguration : public QDialog {
    Q_OBJECT
public:
    explicit frmConfiguration(QWidget* parent = nullptr);
    ~frmConfiguration() override;

public slots:
    virtual void pushButton_OK_clicked() = 0;
    virtual void lineEdit_Tree_changedText(const QString& text) = 0;
    virtual void lineEdit_Server_changedText(const QString& text) = 0;
    virtual void pushButton_AddTree_clicked() = 0;
    virtual void pushButton_AddServer_clicked() = 0;
    virtual void listBox_Trees_Selection_Changed() = 0;
    virtual void pushButton_DeleteTree_clicked() = 0;
    virtual void listBox_Servers_Selection_Changed() = 0;
    virtual void pushButton_DeleteServer_clicked() = 0;
    virtual void checkBox_EnableContextlessLogin_toggled(bool on) = 0;
    virtual void checkBox_EnableTreelessLogin_toggled(bool on) = 0;
    virtual void pushButton_UpServer_clicked() = 0;
    virtual void pushButton_DownServer_clicked() = 0;
    virtual void pushButton_TreeProperties_clicked() = 0;
    virtual void pushButton_ServerProperties_clicked() = 0;
    virtual void checkBox_EnableContextSearchScope_toggled(bool on) = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    // A translator installed or removed while the dialog exists sets its texts again.
    void changeEvent(QEvent* event) override;

    std::unique_ptr<Ui::frmConfiguration> ui;
};
