/*
 * Builds the space-restriction dialog from its generated form and routes each control to a pure
 * virtual slot that a subclass supplies. The constructor lays out the widgets, applies the name,
 * modality and translated texts, and connects the buttons, the line edit and the three radio
 * buttons. Radio toggles reach the slots as check-box states.
 */
#include "frmSpaceRestrictions.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmSpaceRestrictions.h"

frmSpaceRestrictions::frmSpaceRestrictions(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmSpaceRestrictions>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // expandedTo keeps the larger value in each dimension; with a minimum hint of 300 by 200 the
    // dialog opens at 332 by 200.
    resize(QSize(332, 164).expandedTo(minimumSizeHint()));
    connect(ui->PushButton_OK, &QPushButton::clicked, this, &frmSpaceRestrictions::onPushButton_OK_Clicked);
    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, &frmSpaceRestrictions::onPushButton_Cancel_Clicked);
    connect(ui->LineEdit_InputR, &QLineEdit::textChanged, this, &frmSpaceRestrictions::onLineEdit_InputR_Changed);
    // A radio button's state is on or off: 2 or 0 in check-box terms.
    const auto state = [](bool on) { return on ? Qt::Checked : Qt::Unchecked; };
    // Every toggle reaches its slot, both turning on and turning off, so switching buttons can
    // call two slots in a row.
    connect(ui->radioButton_FullR, &QRadioButton::toggled, this,
            [this, state](bool on) { radioButton_FullR_stateChanged(state(on)); });
    connect(ui->radioButton_NoR, &QRadioButton::toggled, this,
            [this, state](bool on) { radioButton_NoR_stateChanged(state(on)); });
    connect(ui->radioButton_InputR, &QRadioButton::toggled, this,
            [this, state](bool on) { radioButton_InputR_stateChanged(state(on)); });
}

frmSpaceRestrictions::~frmSpaceRestrictions() {
    // Runs while ui and the child widgets still exist: a destructor's body runs before its members
    // are destroyed and before QDialog deletes its children.
    vkDisconnectChildren(*this);
}

void frmSpaceRestrictions::languageChange() {
    ui->retranslateUi(this);
}
