#pragma once

#include "frmConfiguration.h"
#include "guiExceptionProcessor.h"
#include "tvcConventions.h"
#include "vkIniRegister.h"

#include <memory>
#include <string>

class frmServerPropertiesImpl;
class frmTreePropertiesImpl;
class QListWidget;

// The client configuration dialog: section "Main" of the per-user
// "LdapConf.ini", which the outside LDAP lookup reads. From here the user opens
// the directory-server properties of one server or one tree.
class frmConfigurationImpl : public frmConfiguration, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    frmConfigurationImpl();
    ~frmConfigurationImpl() override;

    // Showing fills the switches and both lists from the file.
    void setVisible(bool visible) override;

    frmServerPropertiesImpl* getServerPropertiesDialog() const { return m_pServerProperties.get(); }
    frmTreePropertiesImpl* getTreePropertiesDialog() const { return m_pTreeProperties.get(); }

public slots:
    void pushButton_OK_clicked() override;
    void lineEdit_Tree_changedText(const QString& text) override;
    void lineEdit_Server_changedText(const QString& text) override;
    void pushButton_AddTree_clicked() override;
    void pushButton_AddServer_clicked() override;
    void listBox_Trees_Selection_Changed() override;
    void pushButton_DeleteTree_clicked() override;
    void listBox_Servers_Selection_Changed() override;
    void pushButton_DeleteServer_clicked() override;
    void checkBox_EnableContextlessLogin_toggled(bool on) override;
    void checkBox_EnableTreelessLogin_toggled(bool on) override;
    void pushButton_UpServer_clicked() override;
    void pushButton_DownServer_clicked() override;
    void pushButton_TreeProperties_clicked() override;
    void pushButton_ServerProperties_clicked() override;
    void checkBox_EnableContextSearchScope_toggled(bool on) override;

private:
    void fill();
    void fillList(QListWidget* list, const char* key);
    std::string joinList(const QListWidget* list) const;

    std::unique_ptr<frmServerPropertiesImpl> m_pServerProperties;
    std::unique_ptr<frmTreePropertiesImpl> m_pTreeProperties;
    vkIniRegister m_Register;
};
