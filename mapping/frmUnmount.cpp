/*
 * Sets up the generated unmount form. A selection change, a double-click on a row, Unmount and
 * Browse go to slots the subclass provides, and Close closes the dialog.
 */
#include "frmUnmount.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmUnmount.h"

frmUnmount::frmUnmount(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmUnmount>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->ListView_Mounts);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    connect(ui->ListView_Mounts, &QTreeWidget::itemSelectionChanged, this,
            [this] { ListViewMounts_SelectionChanged(); });
    connect(ui->ListView_Mounts, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { onUnmapDoubleClicked(item); });
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->PushButton_Unmount, &QPushButton::clicked, this, [this] { onUnmount(); });
    connect(ui->PushButton_Browse, &QPushButton::clicked, this, [this] { onBrowse(); });
}

frmUnmount::~frmUnmount() {
    vkDisconnectChildren(*this);
}

void frmUnmount::languageChange() {
    ui->retranslateUi(this);
}
