#pragma once

#include "frmTreeProperties.h"
#include "guiExceptionProcessor.h"
#include "tvcConventions.h"
#include "vkIniRegister.h"

#include <string>

// Where the client's LDAP lookups search for a user of one tree:
// "LdapTreeProperties.ini" in the per-user directory, one section per tree
// (its name upper-cased). The outside LDAP lookup reads the same file.
class frmTreePropertiesImpl : public frmTreeProperties, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    frmTreePropertiesImpl();
    ~frmTreePropertiesImpl() override;

    void setTreeName(const std::string& name);
    std::string getTreeName() const;

    // Showing sets the scope and the context list from the tree's section.
    void setVisible(bool visible) override;

public slots:
    void lineEdit_Context_textChanged(const QString& text) override;
    void pushButton_AddContext_clicked() override;
    void pushButton_DeleteContext_clicked() override;
    void pushButton_DeleteContext_SelectionChanged() override;
    void listBox_Contexts_SelectionChanged() override;
    void pushButton_ReplaceContext_clicked() override;
    void pushButton_UpContext_clicked() override;
    void pushButton_DownContext_clicked() override;
    void pushButton_OK_clicked() override;

private:
    void fill();

    vkIniRegister m_Register;
    std::string m_TreeName;
};
