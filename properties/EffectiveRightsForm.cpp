/*
 * Builds the effective rights form from its generated layout and leaves what Close does to the
 * subclass, which must define the pure virtual slot.
 */
#include "EffectiveRightsForm.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_EffectiveRightsForm.h"

EffectiveRightsForm::EffectiveRightsForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::EffectiveRightsForm>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // expandedTo keeps the larger width and the larger height separately, so 310 by 319 is used
    // unless the layout's minimum hint exceeds it.
    resize(QSize(310, 319).expandedTo(minimumSizeHint()));
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &EffectiveRightsForm::PushButton_Close_clicked);
}

EffectiveRightsForm::~EffectiveRightsForm() {
    vkDisconnectChildren(*this);
}

void EffectiveRightsForm::languageChange() {
    ui->retranslateUi(this);
}
