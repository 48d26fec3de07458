/*
 * Builds the entry property form from its generated layout and connects its controls to virtual
 * slots that only a derived dialog implements; Cancel alone goes straight to QDialog::reject. The
 * nine file boxes and the eight folder boxes share one slot per page. Add and Remove each drive
 * two slots, which run in the order they are connected. The trustee list's own signals are wired
 * by the derived dialog.
 */
#include "frmBREProperty.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmBREProperty.h"

#include <QCheckBox>
#include <QPushButton>

frmBREProperty::frmBREProperty(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmBREProperty>()) {
    // setupUi creates the widgets that every later step here works on, including retranslateUi in
    // languageChange.
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    languageChange();
    // The fixed-size layout decides the size; the form's own size only counts where it is larger.
    resize(QSize(476, 517).expandedTo(minimumSizeHint()));

    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only the clicked signal is used. QCheckBox emits it for a user's click but not for
    // setChecked, so filling the boxes from the server does not mark a page changed.
    for (QCheckBox* box :
         {ui->CheckBox_ReadOnly_File, ui->CheckBox_Archive_File, ui->CheckBox_Hidden_File, ui->CheckBox_Sharable_File,
          ui->CheckBox_Transactional_File, ui->CheckBox_PurgeImmediate_File, ui->CheckBox_RenameInhibit_File,
          ui->CheckBox_DeleteInhibit_File, ui->CheckBox_CopyInhibit_File})
        connect(box, &QCheckBox::clicked, this, &frmBREProperty::onFileAttributesChanged);
    for (QCheckBox* box :
         {ui->CheckBox_ReadOnly_Folder, ui->CheckBox_DontCompress_Folder, ui->CheckBox_ImmediateCompression_Folder,
          ui->CheckBox_PurgeImmediate_Folder, ui->CheckBox_Archive_Folder, ui->CheckBox_Hidden_Folder,
          ui->CheckBox_RenameInhibit_Folder, ui->CheckBox_DeleteInhibit_Folder})
        connect(box, &QCheckBox::clicked, this, &frmBREProperty::onFolderAttributesChanged);
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &frmBREProperty::onPushButton_OK_Clicked);
    connect(ui->PushButton_Apply, &QPushButton::clicked, this, &frmBREProperty::onPushButton_Apply_Clicked);
    // Add and Remove first do their work, then mark the trustees changed.
    connect(ui->PushButton_Add, &QPushButton::clicked, this, &frmBREProperty::onPushButton_Add_Clicked);
    connect(ui->PushButton_Add, &QPushButton::clicked, this, &frmBREProperty::onTrusteesChanged);
    connect(ui->PushButton_RightsFilters, &QPushButton::clicked, this,
            &frmBREProperty::onPushButton_RightsFilters_Clicked);
    connect(ui->PushButton_Remove, &QPushButton::clicked, this, &frmBREProperty::onPushButton_Remove_Clicked);
    connect(ui->PushButton_Remove, &QPushButton::clicked, this, &frmBREProperty::onTrusteesChanged);
    connect(ui->PushButton_SpaceRestrictions, &QPushButton::clicked, this,
            &frmBREProperty::onPushButton_SpaceRestrictions_Clicked);
    // Fires on every change of the tree's selection, including one the code makes.
    connect(ui->BDAPTreeView, &QTreeWidget::itemSelectionChanged, this,
            &frmBREProperty::onBDAPTreeView_selectionChanged);
}

frmBREProperty::~frmBREProperty() {
    vkDisconnectChildren(*this);
}

void frmBREProperty::languageChange() {
    ui->retranslateUi(this);
}
