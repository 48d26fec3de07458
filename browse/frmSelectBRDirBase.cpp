/*
 * Sets up the generated remote directory chooser at 600 by 480, grown to its minimum size hint,
 * and routes the Ok and Cancel presses to pure virtual slots of the subclass.
 */
#include "frmSelectBRDirBase.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmSelectBRDirBase.h"

frmSelectBRDirBase::frmSelectBRDirBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmSelectBRDirBase>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // expandedTo keeps the larger of each dimension: with a hint of 640 by 400 the dialog opens at
    // 640 by 480.
    resize(QSize(600, 480).expandedTo(minimumSizeHint()));
    // The slots are pure virtual here; the connection reaches the subclass's overrides.
    connect(ui->PushButton_Ok, &QPushButton::pressed, this, [this] { onOkPressed(); });
    connect(ui->PushButton_Cancel, &QPushButton::pressed, this, [this] { onCancelPressed(); });
}

frmSelectBRDirBase::~frmSelectBRDirBase() {
    vkDisconnectChildren(*this);
}

void frmSelectBRDirBase::languageChange() {
    ui->retranslateUi(this);
}
