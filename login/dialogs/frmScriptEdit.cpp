/*
 * Sets up the login-script editor from its generated form and routes OK, Cancel, the Login Script
 * Commands button and every change of the script text to the pure slots a subclass provides.
 */
#include "frmScriptEdit.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmScriptEdit.h"

frmScriptEdit::frmScriptEdit(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmScriptEdit>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    connect(ui->pushButton_OK, &QPushButton::clicked, this, &frmScriptEdit::pushButton_OK_clicked);
    connect(ui->pushButton_Cancel, &QPushButton::clicked, this, &frmScriptEdit::pushButton_Cancel_clicked);
    connect(ui->pushButton_LSCommands, &QPushButton::clicked, this, &frmScriptEdit::LoginScriptCommands_clicked);
    // QTextEdit emits textChanged for setPlainText as well as for typing.
    connect(ui->textEdit_Script, &QTextEdit::textChanged, this, &frmScriptEdit::onTextChanged);
}

frmScriptEdit::~frmScriptEdit() {
    vkDisconnectChildren(*this);
}

void frmScriptEdit::languageChange() {
    ui->retranslateUi(this);
}
