/*
 * Builds the rename dialog from the generated form and sets its name and modality. It routes the
 * OK, Skip, Skip All and Abort clicks to pure virtual handlers that a subclass implements.
 */
#include "frmNewFileName.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmNewFileName.h"

frmNewFileName::frmNewFileName(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmNewFileName>()) {
    // The form's widgets exist only after setupUi, so it must come before anything that touches
    // ui.
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // The lambdas call the virtual handlers only at click time, when the subclass is fully built,
    // so its overrides run.
    connect(ui->pushButton_OK, &QPushButton::clicked, this, [this] { onButtonOkClicked(); });
    connect(ui->pushButton_Skip, &QPushButton::clicked, this, [this] { onButtonSkipClicked(); });
    connect(ui->pushButton_SkipAll, &QPushButton::clicked, this, [this] { onButtonSkipAllClicked(); });
    connect(ui->pushButton_Abort, &QPushButton::clicked, this, [this] { onButtonAbortClicked(); });
}

frmNewFileName::~frmNewFileName() {
    vkDisconnectChildren(*this);
}

void frmNewFileName::languageChange() {
    ui->retranslateUi(this);
}
