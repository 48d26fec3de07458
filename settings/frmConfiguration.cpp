/*
 * Builds the configuration form and wires each widget's signal to a pure virtual slot, so a
 * subclass supplies every behaviour while this base owns the generated layout through ui. Cancel
 * is tied straight to close() with no slot of its own, so nothing edited in the form is written
 * when it is used. The base also keeps the form's texts in step with the application language by
 * rebuilding them on each LanguageChange event.
 */
#include "frmConfiguration.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmConfiguration.h"

#include <QEvent>

frmConfiguration::frmConfiguration(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmConfiguration>()) {
    // setupUi must run first: every connect below dereferences a widget pointer that it creates.
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->listBox_Trees);
    vkWholeNameToolTip(*ui->listBox_Servers);
    // Each connect takes a pointer to a pure virtual member, and the call is dispatched to the
    // subclass override only when the signal fires, after construction has finished.
    connect(ui->pushButton_OK, &QPushButton::clicked, this, &frmConfiguration::pushButton_OK_clicked);
    connect(ui->pushButton_Cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->lineEdit_Tree, &QLineEdit::textChanged, this, &frmConfiguration::lineEdit_Tree_changedText);
    connect(ui->lineEdit_Server, &QLineEdit::textChanged, this, &frmConfiguration::lineEdit_Server_changedText);
    connect(ui->pushButton_AddTree, &QPushButton::clicked, this, &frmConfiguration::pushButton_AddTree_clicked);
    connect(ui->pushButton_AddServer, &QPushButton::clicked, this, &frmConfiguration::pushButton_AddServer_clicked);
    connect(ui->listBox_Trees, &QListWidget::itemSelectionChanged, this,
            &frmConfiguration::listBox_Trees_Selection_Changed);
    connect(ui->pushButton_DeleteTree, &QPushButton::clicked, this, &frmConfiguration::pushButton_DeleteTree_clicked);
    connect(ui->listBox_Servers, &QListWidget::itemSelectionChanged, this,
            &frmConfiguration::listBox_Servers_Selection_Changed);
    connect(ui->pushButton_DeleteServer, &QPushButton::clicked, this,
            &frmConfiguration::pushButton_DeleteServer_clicked);
    connect(ui->checkBox_EnableLDAPContextlessLogin, &QCheckBox::toggled, this,
            &frmConfiguration::checkBox_EnableContextlessLogin_toggled);
    connect(ui->checkBox_EnableLDAPTreelessLogin, &QCheckBox::toggled, this,
            &frmConfiguration::checkBox_EnableTreelessLogin_toggled);
    connect(ui->pushButton_UpServer, &QPushButton::clicked, this, &frmConfiguration::pushButton_UpServer_clicked);
    connect(ui->pushButton_DownServer, &QPushButton::clicked, this, &frmConfiguration::pushButton_DownServer_clicked);
    connect(ui->pushButton_TreeProperties, &QPushButton::clicked, this,
            &frmConfiguration::pushButton_TreeProperties_clicked);
    connect(ui->pushButton_ServerProperties, &QPushButton::clicked, this,
            &frmConfiguration::pushButton_ServerProperties_clicked);
    connect(ui->checkBox_EnableLDAPContextSearchScope, &QCheckBox::toggled, this,
            &frmConfiguration::checkBox_EnableContextSearchScope_toggled);
}

frmConfiguration::~frmConfiguration() {
    // Runs in the destructor body, while ui and every child widget still exist.
    vkDisconnectChildren(*this);
}

void frmConfiguration::languageChange() {
    ui->retranslateUi(this);
}

void frmConfiguration::changeEvent(QEvent* event) {
    // QDialog's own handler still runs for every event type, after the retranslation.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
