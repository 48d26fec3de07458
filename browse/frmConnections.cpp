/*
 * Builds the generated connections form, wires the list selection and three buttons to virtual
 * slots that do nothing here, binds Close to QDialog::close, and retranslates the texts.
 */
#include "frmConnections.h"

#include "vkDisconnectChildren.h"
#include "vkFocusedButtonTakesReturn.h"
#include "vkFreshFocus.h"

#include "ui_frmConnections.h"

frmConnections::frmConnections(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmConnections>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkFocusedButtonTakesReturn(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // Runs after setupUi, so every widget it retranslates already exists.
    languageChange();
    // Connected through member pointers to virtual slots, so a subclass's override is what runs.
    connect(ui->TarvexConnection, &QTreeWidget::itemSelectionChanged, this,
            &frmConnections::TarvexConnections_SelectionChanged);
    connect(ui->pushButton_Primary, &QPushButton::clicked, this, &frmConnections::pushButton_Primary_clicked);
    connect(ui->Push_Button_Refresh, &QPushButton::clicked, this, &frmConnections::onRefresh);
    connect(ui->PushButton_Action, &QPushButton::clicked, this, &frmConnections::onActionButton_Pressed);
    // Close goes straight to QDialog::close, so no subclass slot sees it.
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &QDialog::close);
}

frmConnections::~frmConnections() {
    // Runs while ui still lives, since the member is destroyed only after this body.
    vkDisconnectChildren(*this);
}

// Empty defaults: none of these signals does anything until a subclass overrides the slot.
void frmConnections::TarvexConnections_SelectionChanged() {}

void frmConnections::onActionButton_Pressed() {}

void frmConnections::pushButton_Primary_clicked() {}

void frmConnections::onRefresh() {}

void frmConnections::languageChange() {
    ui->retranslateUi(this);
}
