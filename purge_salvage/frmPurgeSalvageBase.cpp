/*
 * Builds the form shared by the purge and salvage dialogs, makes it at least 740 by 546, and
 * connects each button, the list's selection change and the zero-size box to the pure virtual
 * slots that subclasses implement.
 */
#include "frmPurgeSalvageBase.h"

#include "vkDisconnectChildren.h"
#include "vkFocusedButtonTakesReturn.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmPurgeSalvageBase.h"

frmPurgeSalvageBase::frmPurgeSalvageBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmPurgeSalvageBase>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->ItemslistView);
    vkFocusedButtonTakesReturn(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // Takes the larger of the layout's minimum and 740×546 in each dimension. For example, a
    // minimum of 800×400 gives 800×546.
    resize(minimumSizeHint().expandedTo(QSize(740, 546)));
    connect(ui->PushButton_Close, &QPushButton::clicked, this, [this] { PushButton_Close_clicked(); });
    connect(ui->PushButton_Subdirectories, &QPushButton::clicked, this,
            [this] { PushButton_Subdirectories_clicked(); });
    connect(ui->PushButton_All, &QPushButton::clicked, this, [this] { PushButton_All_clicked(); });
    connect(ui->PushButton_File, &QPushButton::clicked, this, [this] { PushButton_File_clicked(); });
    connect(ui->ItemslistView, &QTreeWidget::itemSelectionChanged, this, [this] { onItemChanged(); });
    // The box's state is passed on as an int, 0 when unchecked. changeEmptyFileFilter later turns
    // any nonzero value into true.
    connect(ui->checkBox_ShowEmptyFile, &QCheckBox::stateChanged, this, [this](int state) { OnStateChanged(state); });
}

frmPurgeSalvageBase::~frmPurgeSalvageBase() {
    vkDisconnectChildren(*this);
}

void frmPurgeSalvageBase::languageChange() {
    ui->retranslateUi(this);
}
