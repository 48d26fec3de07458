/*
 * Builds the server-properties form and connects the two encryption radio buttons and OK to slots
 * a subclass must supply; Cancel closes with no slot of its own. The form's texts are rebuilt
 * through retranslateUi on each LanguageChange event.
 */
#include "frmServerProperties.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmServerProperties.h"

#include <QEvent>

frmServerProperties::frmServerProperties(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmServerProperties>()) {
    // setupUi must run first: the connects dereference the widgets it creates.
    ui->setupUi(this);
    vkFreshFocus(*this);
    connect(ui->radioButton_UnecryptedData, &QRadioButton::toggled, this,
            &frmServerProperties::radioButton_UnecryptedData_toggled);
    connect(ui->radioButton_EcryptedData, &QRadioButton::toggled, this,
            &frmServerProperties::radioButton_EcryptedData_toggled);
    connect(ui->pushButton_Ok, &QPushButton::clicked, this, &frmServerProperties::pushButton_OK_clicked);
    connect(ui->pushButton_Cancel, &QPushButton::clicked, this, &QWidget::close);
}

frmServerProperties::~frmServerProperties() {
    vkDisconnectChildren(*this);
}

void frmServerProperties::languageChange() {
    ui->retranslateUi(this);
}

void frmServerProperties::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
