/*
 * Builds the context chooser's generated form. The constructor sets up the widgets, fixes and
 * sorts the list's one column, and sets the texts. It routes the list's selection changes and
 * double clicks, and both buttons, to virtual slots that do nothing here, so a subclass supplies
 * all the behaviour.
 */
#include "frmSelectContext.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"
#include "vkWholeNameToolTip.h"

#include "ui_frmSelectContext.h"

#include <QHeaderView>

frmSelectContext::frmSelectContext(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmSelectContext>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    vkWholeNameToolTip(*ui->listView_Context);
    // Without a given name, the object still gets the class name as its object name.
    setObjectName(QString::fromUtf8(name != nullptr ? name : "frmSelectContext"));
    setModal(modal);
    // The one column spans the list; the user does not resize it.
    ui->listView_Context->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    // The toolkit's usual order: ascending by name.
    ui->listView_Context->sortByColumn(0, Qt::AscendingOrder);
    languageChange();
    connect(ui->listView_Context, &QTreeWidget::itemSelectionChanged, this,
            &frmSelectContext::onListViewContextSelectionChanged);
    // The lambda drops the column, since the slot takes only the item.
    connect(ui->listView_Context, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { onListViewContextDoubleClicked(item); });
    connect(ui->PushButton_Select, &QPushButton::clicked, this, &frmSelectContext::pushButton_Select_clicked);
    connect(ui->PushButton_Close, &QPushButton::clicked, this, &frmSelectContext::pushButton_Close_clicked);
}

frmSelectContext::~frmSelectContext() {
    vkDisconnectChildren(*this);
}

QTreeWidget* frmSelectContext::listView_Context() const {
    return ui->listView_Context;
}

// These four slots do nothing in the form; frmSelectContextImpl overrides each of them.
void frmSelectContext::pushButton_Select_clicked() {}

void frmSelectContext::pushButton_Close_clicked() {}

void frmSelectContext::onListViewContextSelectionChanged() {}

void frmSelectContext::onListViewContextDoubleClicked(QTreeWidgetItem*) {}

void frmSelectContext::languageChange() {
    ui->retranslateUi(this);
}
