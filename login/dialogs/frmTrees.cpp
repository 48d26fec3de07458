/*
 * Builds the tree picker's generated form: it sets up the widgets, sets the texts and sorts the
 * list by name. It routes selection changes, double clicks and Select to pure virtual slots, so
 * only a subclass can be created.
 */
#include "frmTrees.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmTrees.h"

frmTrees::frmTrees(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmTrees>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->ListView_Trees);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // The toolkit's usual order: ascending by name.
    ui->ListView_Trees->sortByColumn(0, Qt::AscendingOrder);
    connect(ui->ListView_Trees, &QTreeWidget::itemSelectionChanged, this, &frmTrees::ListViewTrees_SelectionChanged);
    // The lambda drops the column, since the slot takes only the item.
    connect(ui->ListView_Trees, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { ListViewTrees_DoubleClicked(item); });
    connect(ui->PushButton_Select, &QPushButton::clicked, this, &frmTrees::onSelect);
    // Close needs no subclass slot; it closes the dialog directly.
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &QDialog::close);
}

frmTrees::~frmTrees() {
    vkDisconnectChildren(*this);
}

void frmTrees::languageChange() {
    ui->retranslateUi(this);
}
