/*
 * Sets up the generated process-list form and sizes its columns. Kill, Kill all and selection
 * changes are forwarded to pure virtual slots that a subclass implements, and Close just closes
 * the dialog.
 */
#include "frmProcessList.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmProcessList.h"

frmProcessList::frmProcessList(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmProcessList>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->ListView_Processes);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // The texts are translated before the columns are sized to fit them.
    languageChange();
    for (int column = 0; column < ui->ListView_Processes->columnCount(); ++column)
        ui->ListView_Processes->resizeColumnToContents(column);
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &QDialog::close);
    // The lambdas make virtual calls only when a signal fires, after construction, so the
    // subclass's overrides run.
    connect(ui->PushButton_Kill, &QPushButton::clicked, this, [this] { onButtonKillClicked(); });
    connect(ui->PushButton_KillAll, &QPushButton::clicked, this, [this] { onButtonKillAllClicked(); });
    connect(ui->ListView_Processes, &QTreeWidget::itemSelectionChanged, this,
            [this] { onListviewProcessesSelectionChanged(); });
}

frmProcessList::~frmProcessList() {
    vkDisconnectChildren(*this);
}

void frmProcessList::languageChange() {
    ui->retranslateUi(this);
}
