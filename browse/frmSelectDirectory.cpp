/*
 * Sets up the generated local directory chooser with Ok bound to accept and Close to close, so a
 * subclass that overrides accept decides what Ok does.
 */
#include "frmSelectDirectory.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmSelectDirectory.h"

frmSelectDirectory::frmSelectDirectory(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmSelectDirectory>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    // An empty name also leaves the object name as setupUi set it.
    if (name != nullptr && *name != '\0')
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &QDialog::close);
}

frmSelectDirectory::~frmSelectDirectory() {
    vkDisconnectChildren(*this);
}

void frmSelectDirectory::languageChange() {
    ui->retranslateUi(this);
}
