/*
 * Sets up the generated map form and wires its buttons and start-up check box to handlers that
 * subclasses supply.
 */
#include "frmMount.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmMount.h"

frmMount::frmMount(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmMount>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    connect(ui->PushButton_Mount, &QPushButton::clicked, this, [this] { onMount(); });
    connect(ui->PushButton_MoreLocal, &QPushButton::clicked, this, [this] { onMoreLocal(); });
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->PushButton_MoreBrannic, &QPushButton::clicked, this, [this] { onMoreBrannic(); });
    // Every toggle, one made by code included, reaches the handler with the new state.
    connect(ui->checkBox_Startup, &QCheckBox::toggled, this, [this](bool on) { CheckBox_StartupMount_toggled(on); });
}

frmMount::~frmMount() {
    vkDisconnectChildren(*this);
}

void frmMount::languageChange() {
    ui->retranslateUi(this);
    // Clears the remote path too, so a language change leaves that field empty.
    ui->LineEdit_Remote->clear();
}
