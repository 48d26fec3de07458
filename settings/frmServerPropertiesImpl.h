#pragma once

#include "frmServerProperties.h"
#include "guiExceptionProcessor.h"
#include "tvcConventions.h"
#include "vkIniRegister.h"

#include <string>

// How the client's LDAP lookups talk to one server: "LdapServerProperties.ini"
// in the per-user directory, one section per server (its name upper-cased).
// The outside LDAP lookup reads the same file.
class frmServerPropertiesImpl : public frmServerProperties, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    frmServerPropertiesImpl();
    ~frmServerPropertiesImpl() override;

    void setServerName(const std::string& name);
    std::string getServerName() const;

    // Showing fills every field from the server's section, or its default.
    void setVisible(bool visible) override;

public slots:
    void radioButton_UnecryptedData_toggled(bool on) override;
    void radioButton_EcryptedData_toggled(bool on) override;
    void pushButton_OK_clicked() override;

private:
    void fill();

    vkIniRegister m_Register;
    std::string m_ServerName;
};
