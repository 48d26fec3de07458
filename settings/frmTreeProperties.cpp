/*
 * Builds the tree-properties form and connects the context line edit, the editing buttons, OK and
 * the context list to slots a subclass must supply; Cancel closes with no slot of its own. The
 * list's selection signal feeds two slots, which Qt calls in the order they were connected: first
 * the one that enables Delete, then the one that sets Replace and the arrows. The form's texts are
 * rebuilt on each LanguageChange event.
 */
#include "frmTreeProperties.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmTreeProperties.h"

#include <QEvent>

frmTreeProperties::frmTreeProperties(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmTreeProperties>()) {
    // setupUi must run first: the connects dereference the widgets it creates.
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->listBox_Contexts);
    connect(ui->lineEdit_Context, &QLineEdit::textChanged, this, &frmTreeProperties::lineEdit_Context_textChanged);
    connect(ui->pushButton_AddContext, &QPushButton::clicked, this, &frmTreeProperties::pushButton_AddContext_clicked);
    connect(ui->pushButton_DeleteContext, &QPushButton::clicked, this,
            &frmTreeProperties::pushButton_DeleteContext_clicked);
    connect(ui->pushButton_ReplaceContext, &QPushButton::clicked, this,
            &frmTreeProperties::pushButton_ReplaceContext_clicked);
    connect(ui->pushButton_UpContext, &QPushButton::clicked, this, &frmTreeProperties::pushButton_UpContext_clicked);
    connect(ui->pushButton_DownContext, &QPushButton::clicked, this,
            &frmTreeProperties::pushButton_DownContext_clicked);
    connect(ui->pushButton_OK, &QPushButton::clicked, this, &frmTreeProperties::pushButton_OK_clicked);
    connect(ui->listBox_Contexts, &QListWidget::itemSelectionChanged, this,
            &frmTreeProperties::pushButton_DeleteContext_SelectionChanged);
    connect(ui->listBox_Contexts, &QListWidget::itemSelectionChanged, this,
            &frmTreeProperties::listBox_Contexts_SelectionChanged);
    connect(ui->pushButton_Cancel, &QPushButton::clicked, this, &QWidget::close);
}

frmTreeProperties::~frmTreeProperties() {
    vkDisconnectChildren(*this);
}

void frmTreeProperties::languageChange() {
    ui->retranslateUi(this);
}

void frmTreeProperties::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
