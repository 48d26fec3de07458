/*
 * Builds the send-message form from its generated layout and wires the buttons, the users-only
 * check box and the recipient list to pure virtual slots, so a subclass supplies every action
 * while this class keeps only layout, texts and Close as reject.
 */
#include "frmMsgSend.h"

#include "vkDisconnectChildren.h"
#include "vkFocusedButtonTakesReturn.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmMsgSend.h"

frmMsgSend::frmMsgSend(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmMsgSend>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->ListView_Recipients);
    vkFocusedButtonTakesReturn(*this);
    setObjectName(QString::fromUtf8(name != nullptr ? name : "frmMsgSend"));
    setModal(modal);
    // Called from the base constructor, this reaches frmMsgSend::languageChange even when a
    // subclass overrides it.
    languageChange();
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->PushButton_Sweetch, &QPushButton::clicked, this, [this] { Sweetch_Clicked(); });
    connect(ui->CheckBox_ShowUsers, &QCheckBox::stateChanged, this,
            [this](int state) { CheckBox_ShowUsers_StateChanged(state); });
    connect(ui->PushButton_Send, &QPushButton::clicked, this, [this] { Send_Clicked(); });
    connect(ui->ListView_Recipients, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDoubleClicked(item); });
    connect(ui->ListView_Recipients, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

frmMsgSend::~frmMsgSend() {
    // Runs in the destructor body, before the ui member is released.
    vkDisconnectChildren(*this);
}

void frmMsgSend::languageChange() {
    ui->retranslateUi(this);
}
