/*
 * Sets up the generated message popup and wires its buttons, list and code-page box to pure
 * virtual slots that a subclass supplies. Each connection runs a lambda on this dialog, so the
 * overrides are reached.
 */
#include "frmMsgPopup.h"

#include "vkDisconnectChildren.h"
#include "vkFocusedButtonTakesReturn.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmMsgPopup.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

frmMsgPopup::frmMsgPopup(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmMsgPopup>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->ListView_Messages);
    vkFocusedButtonTakesReturn(*this);
    // Without a name the object is named "frmMsgPopup".
    setObjectName(QString::fromUtf8(name != nullptr ? name : "frmMsgPopup"));
    setModal(modal);
    languageChange();
    // The size is 871 by 504, widened to the layout's minimum when that is larger.
    resize(QSize(871, 504).expandedTo(minimumSizeHint()));
    // The slots run through this dialog, so the subclass's overrides are what is called.
    connect(ui->PushButton_Clear, &QPushButton::clicked, this, [this] {
        // The selected message is removed first, so the text and the number then describe the new
        // selection.
        clearSelectedMsg();
        updateText();
        updateNumber();
    });
    connect(ui->PushButton_Reply, &QPushButton::clicked, this, [this] { replyOnMsg(); });
    connect(ui->PushButton_ClearAll, &QPushButton::clicked, this, [this] {
        // The full text is emptied before the subclass's clearAll, and the list is emptied again
        // after it.
        ui->TextEdit_Full_Message->clear();
        clearAll();
        ui->ListView_Messages->clear();
    });
    connect(ui->ListView_Messages, &QTreeWidget::itemSelectionChanged, this, [this] {
        updateText();
        onSelectionChanged();
        updateNumber();
    });
    connect(ui->ListView_Messages, &QTreeWidget::itemClicked, this, [this] {
        updateNumber();
        updateText();
    });
    connect(ui->comboBox_Codepages, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { onActivated(index); });
}

frmMsgPopup::~frmMsgPopup() {
    vkDisconnectChildren(*this);
}

void frmMsgPopup::languageChange() {
    ui->retranslateUi(this);
}
