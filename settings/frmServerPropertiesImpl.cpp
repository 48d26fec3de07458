/*
 * Edits one server's section of LdapServerProperties.ini, named by the upper-cased name given
 * through setServerName before the dialog is shown. Showing reads the two time-outs, the port of
 * the stored mode and the certificate text into the widgets. OK removes the section and writes the
 * time-outs plus only the keys of the chosen mode. The unencrypted radio slot enables the port and
 * certificate widgets of whichever mode is chosen.
 */
#include "frmServerPropertiesImpl.h"

#include "tvcStringUtils.h"
#include "tvcUserDirectory.h"
#include "ui_frmServerProperties.h"

#include <algorithm>
#include <limits>

namespace {
const char* const File = "LdapServerProperties.ini";
}

frmServerPropertiesImpl::frmServerPropertiesImpl() : frmServerProperties(nullptr), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    tvcUserDirectory::locate(m_Register);
}

frmServerPropertiesImpl::~frmServerPropertiesImpl() {
    TVC_TRACE_METHOD();
    try {
        m_Register.sync();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void frmServerPropertiesImpl::setServerName(const std::string& name) {
    TVC_TRACE_METHOD();
    m_ServerName = name;
}

std::string frmServerPropertiesImpl::getServerName() const {
    return m_ServerName;
}

void frmServerPropertiesImpl::setVisible(bool visible) {
    if (visible)
        Guarded([this] { fill(); });
    frmServerProperties::setVisible(visible);
}

void frmServerPropertiesImpl::fill() {
    TVC_TRACE_METHOD();
    // Upper-casing makes srv1 and SRV1 read the same section, matching the section OK writes.
    const std::string section = ConvertToUpper(m_ServerName);
    auto number = [this, &section](const char* key, const char* defaultValue) {
        // Bounded before narrowing: a huge stored number must stop at the spin box's end, not wrap around.
        const long value = ConvertToLongInt(m_Register.getItemByPath(File, section, key, defaultValue));
        return static_cast<int>(
            std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    // Both ports are reset to 636 and 389 first, so the port of the mode not stored never keeps
    // the previous server's value.
    ui->spinBox_EcryptedPort->setValue(636);
    ui->spinBox_UnecryptedPort->setValue(389);
    // A missing key falls back to 20 or 5 for the two time-outs.
    ui->spinBox_SearchTimeout->setValue(number("SearchTimeout", "20"));
    ui->spinBox_ConnTimeOut->setValue(number("ConnectionTimeout", "5"));

    // A non-empty encrypted port is what marks a server as encrypted.
    if (!m_Register.getItemByPath(File, section, "EcryptedPort", "").empty()) {
        ui->spinBox_EcryptedPort->setValue(number("EcryptedPort", "636"));
        // Checking one mode unchecks the other; when that changes the unencrypted button's state,
        // its slot enables the widgets of the chosen mode.
        ui->radioButton_EcryptedData->setChecked(true);
    } else {
        ui->spinBox_UnecryptedPort->setValue(number("UnecryptedPort", "389"));
        ui->radioButton_UnecryptedData->setChecked(true);
    }
    // Read in either mode; after OK has saved an unencrypted server, this key is absent and the
    // box is empty.
    ui->lineEdit_CertNameLoc->setText(
        QString::fromUtf8(m_Register.getItemByPath(File, section, "CertificateNameandLocation", "").c_str()));
    m_Register.sync();
}

void frmServerPropertiesImpl::radioButton_UnecryptedData_toggled(bool on) {
    TVC_TRACE_METHOD();
    // Checking one button unchecks the other, so this one slot keeps both modes in step.
    ui->textLabel_UnecryptedPort->setEnabled(on);
    ui->spinBox_UnecryptedPort->setEnabled(on);
    ui->textLabel_EcryptedPort->setEnabled(!on);
    ui->spinBox_EcryptedPort->setEnabled(!on);
    ui->textLabel_CertNameLoc->setEnabled(!on);
    ui->lineEdit_CertNameLoc->setEnabled(!on);
}

void frmServerPropertiesImpl::radioButton_EcryptedData_toggled(bool) {
    TVC_TRACE_METHOD();
}

void frmServerPropertiesImpl::pushButton_OK_clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        const std::string section = ConvertToUpper(m_ServerName);
        // The section holds the keys of one mode only.
        m_Register.RemoveSection(File, section);
        // The time-outs are written in both modes.
        m_Register.setItemByPath(File, section, "SearchTimeout", std::to_string(ui->spinBox_SearchTimeout->value()));
        m_Register.setItemByPath(File, section, "ConnectionTimeout", std::to_string(ui->spinBox_ConnTimeOut->value()));
        if (ui->radioButton_UnecryptedData->isChecked()) {
            m_Register.setItemByPath(File, section, "UnecryptedPort",
                                     std::to_string(ui->spinBox_UnecryptedPort->value()));
        } else {
            m_Register.setItemByPath(File, section, "EcryptedPort", std::to_string(ui->spinBox_EcryptedPort->value()));
            // Stored as UTF-8, which fill decodes with fromUtf8.
            m_Register.setItemByPath(File, section, "CertificateNameandLocation",
                                     ui->lineEdit_CertNameLoc->text().toUtf8().toStdString());
        }
        m_Register.sync();
        // close() is reached only when every write and the sync have returned without throwing.
        close();
    });
}
