/*
 * Builds the placeholder properties dialog from its generated form, applies its name, modality and
 * translated texts, opens it at least 408 by 157, and routes the OK click to the subclass's
 * PushButton_Ok_clicked.
 */
#include "frm_Properties_Empty.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frm_Properties_Empty.h"

frm_Properties_Empty::frm_Properties_Empty(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frm_Properties_Empty>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    resize(QSize(408, 157).expandedTo(minimumSizeHint()));
    // A click also gives the button the keyboard focus.
    connect(ui->PushButton_Ok, &QPushButton::clicked, ui->PushButton_Ok, [this] { ui->PushButton_Ok->setFocus(); });
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &frm_Properties_Empty::PushButton_Ok_clicked);
}

frm_Properties_Empty::~frm_Properties_Empty() {
    vkDisconnectChildren(*this);
}

void frm_Properties_Empty::languageChange() {
    ui->retranslateUi(this);
}
