#include "frmLogin.h"

#include "vkDisconnectChildren.h"
#include "vkFreshFocus.h"

#include "ui_frmLogin.h"

frmLogin::frmLogin(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::frmLogin>()) {
    ui->setupUi(this);
    vkFreshFocus(*this);
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // setupUi has put the texts in already; the dialog starts with an empty password field.
    resize(QSize(466, 467).expandedTo(minimumSizeHint()));
    // A name typed into a box stays as typed: completing it from the box's list would turn
    // FS1 into FS10, or sales into Sales.Acme, and take the user's first Return for accepting
    // the completion. The lists still offer the history; only a choice from them replaces the text.
    for (QComboBox* box :
         std::initializer_list<QComboBox*>{ui->LineEdit_UserName, ui->ComboBox_Tree, ui->ComboBox_Context,
                                           ui->ComboBox_Server, ui->ComboBox_LoginScript, ui->ComboBox_ProfileScript})
        box->setCompleter(nullptr);

    connect(ui->PushButton_Trees, &QPushButton::clicked, this, &frmLogin::onTreesClicked);
    connect(ui->PushButton_Contexts, &QPushButton::clicked, this, &frmLogin::onContextClicked);
    connect(ui->PushButton_Servers, &QPushButton::clicked, this, &frmLogin::onServersClicked);
    connect(ui->CheckBox_RunScripts, &QCheckBox::toggled, this, &frmLogin::CheckBox_RunScripts_toggled);
    connect(ui->CheckBox_DisplayResultWindow, &QCheckBox::toggled, this,
            &frmLogin::CheckBox_DisplayResultWindow_toggled);
    connect(ui->PushButton_Variables, &QPushButton::clicked, this, &frmLogin::PushButton_Variables_Clicked);
    connect(ui->checkBox_SaveProfile, &QCheckBox::toggled, this, &frmLogin::onSaveLoginProfile_toggled);
    connect(ui->pushButton_LoadProfile, &QPushButton::clicked, this, &frmLogin::onLoadProfileClicked);
    connect(ui->pushButton_ClearProfile, &QPushButton::clicked, this, &frmLogin::onClearProfileClicked);
    connect(ui->pushButton_StartWizard, &QPushButton::clicked, this, &frmLogin::onStartWizardClicked);
    connect(ui->PushButton_Ok, &QPushButton::clicked, this, &frmLogin::onOkClicked);
    connect(ui->PushButton_Cancel, &QPushButton::clicked, this, &frmLogin::PushButton_Cancel_Clicked);
    connect(ui->PushButton_Advanced, &QPushButton::clicked, this, &frmLogin::PushButton_Advanced_Clicked);
}

frmLogin::~frmLogin() {
    vkDisconnectChildren(*this);
}

void frmLogin::onContextClicked() {}
void frmLogin::onServersClicked() {}
void frmLogin::onTreesClicked() {}
void frmLogin::PushButton_Advanced_Clicked() {}
void frmLogin::PushButton_Cancel_Clicked() {}
void frmLogin::onOkClicked() {}
void frmLogin::PushButton_Variables_Clicked() {}
void frmLogin::CheckBox_DisplayResultWindow_toggled(bool) {}
void frmLogin::onStartWizardClicked() {}
void frmLogin::onClearProfileClicked() {}
void frmLogin::onLoadProfileClicked() {}
void frmLogin::onSaveLoginProfile_toggled(bool) {}
void frmLogin::CheckBox_RunScripts_toggled(bool) {}

void frmLogin::languageChange() {
    ui->retranslateUi(this);
    ui->LineEdit_Password->clear();
}
