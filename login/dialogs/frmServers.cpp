/*
 * Builds the server picker's generated form: it sets up the widgets, sets the texts and sorts the
 * list by name. It routes both views' selection changes and both buttons to pure virtual slots, so
 * only a subclass can be created.
 */
#include "frmServers.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmServers.h"

frmServers::frmServers(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmServers>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->ListView_Servers);
    // When no name is given, the object name is left unchanged.
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // The toolkit's usual order: ascending by name.
    ui->ListView_Servers->sortByColumn(0, Qt::AscendingOrder);
    connect(ui->ListView_Servers, &QTreeWidget::itemSelectionChanged, this,
            &frmServers::onListViewServersSelectionChanged);
    connect(ui->BDAPTreeView, &QTreeWidget::itemSelectionChanged, this, &frmServers::onBDAPTreeViewSelectionChanged);
    connect(ui->PushButton_Select, &QPushButton::clicked, this, &frmServers::onPushButtonOkClicked);
    // Close goes to the cancel slot.
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &frmServers::onPushButtonCancelClicked);
}

frmServers::~frmServers() {
    vkDisconnectChildren(*this);
}

void frmServers::languageChange() {
    ui->retranslateUi(this);
}
