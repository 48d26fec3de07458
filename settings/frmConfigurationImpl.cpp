/*
 * Loads and saves the dialog's state in section Main of LdapConf.ini through m_Register, which the
 * constructor points at the per-user directory. Showing the dialog runs fill(), which sets the
 * three login switches from whether their keys hold any text and splits the Trees and Servers keys
 * on ';' into the two lists. OK removes the section and writes it back from the widgets. The
 * toggle slots chain: treeless forces contextless on, contextless off unchecks search scope, and
 * search scope decides whether Tree Properties can be pressed. The two owned property dialogs are
 * given a name before each show.
 */
#include "frmConfigurationImpl.h"

#include "frmServerPropertiesImpl.h"
#include "frmTreePropertiesImpl.h"
#include "krnOptionsEngine.h"
#include "tvcListableName.h"
#include "tvcStringUtils.h"
#include "tvcUserDirectory.h"
#include "tvcUtf8.h"
#include "ui_frmConfiguration.h"
#include "vkListRows.h"
#include "vkMessageBox.h"
#include "vkSetButtonEnabled.h"

namespace {

const char* const File = "LdapConf.ini";
const char* const Section = "Main";

using tvc::utf8;

} // namespace

// Both property dialogs are created once and reused for every tree or server; each show refills
// them from their own files.
frmConfigurationImpl::frmConfigurationImpl()
    : frmConfiguration(nullptr), guiExceptionProcessor(this),
      m_pServerProperties(std::make_unique<frmServerPropertiesImpl>()),
      m_pTreeProperties(std::make_unique<frmTreePropertiesImpl>()) {
    TVC_TRACE_METHOD();
    tvcUserDirectory::locate(m_Register);
}

frmConfigurationImpl::~frmConfigurationImpl() {
    TVC_TRACE_METHOD();
    // The property dialogs are destroyed before this register is synced, so their destructors sync
    // their own files first.
    m_pServerProperties.reset();
    m_pTreeProperties.reset();
    // A failed sync is only traced, because an exception leaving a destructor would terminate the
    // program.
    try {
        m_Register.sync();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void frmConfigurationImpl::setVisible(bool visible) {
    // fill runs before the base call, so the widgets hold the file's values by the time the dialog
    // appears; hiding does not read the file.
    if (visible)
        Guarded([this] { fill(); });
    frmConfiguration::setVisible(visible);
}

void frmConfigurationImpl::fill() {
    TVC_TRACE_METHOD();
    // A box whose state changes runs its toggle handling, as a click would.
    auto isOn = [this](const char* key) { return !m_Register.getItemByPath(File, Section, key, "").empty(); };
    // The order matters: each setChecked can run a toggle slot that enables, disables or unchecks
    // the boxes set after it, so search scope is set last, after contextless has decided whether
    // it is enabled.
    ui->checkBox_EnableLDAPTreelessLogin->setChecked(isOn("EnableLDAPTreelessLogin"));
    ui->checkBox_EnableLDAPContextlessLogin->setChecked(isOn("EnableLDAPContextlessLogin"));
    ui->checkBox_EnableLDAPContextSearchScope->setChecked(isOn("EnableLDAPContextSearchScope"));
    fillList(ui->listBox_Trees, "Trees");
    fillList(ui->listBox_Servers, "Servers");
    m_Register.sync();
}

// Any empty piece the split yields, as between ';;', is skipped, and each name is shown
// upper-cased, so a stored srv1 appears as SRV1.
void frmConfigurationImpl::fillList(QListWidget* list, const char* key) {
    list->clear();
    for (const auto& name : SplitCommaDelimitedString(m_Register.getItemByPath(File, Section, key, ""), ';'))
        if (!name.empty())
            list->addItem(QString::fromUtf8(ConvertToUpper(name).c_str()));
}

// Every row gets a trailing ';': rows A and B give "A;B;" and an empty list gives an empty string,
// the form fillList reads back.
std::string frmConfigurationImpl::joinList(const QListWidget* list) const {
    std::string joined;
    for (int row = 0; row < list->count(); ++row)
        joined += ConvertToUpper(utf8(list->item(row)->text())) + ";";
    return joined;
}

void frmConfigurationImpl::pushButton_OK_clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        // The whole section is rewritten: a switch that is off has no key at all.
        m_Register.RemoveSection(File, Section);
        if (ui->checkBox_EnableLDAPTreelessLogin->isChecked())
            m_Register.setItemByPath(File, Section, "EnableLDAPTreelessLogin", "1");
        if (ui->checkBox_EnableLDAPContextlessLogin->isChecked())
            m_Register.setItemByPath(File, Section, "EnableLDAPContextlessLogin", "1");
        if (ui->checkBox_EnableLDAPContextSearchScope->isChecked())
            m_Register.setItemByPath(File, Section, "EnableLDAPContextSearchScope", "1");
        // Trees and Servers are written even when their lists are empty, so both keys exist after
        // every OK.
        m_Register.setItemByPath(File, Section, "Trees", joinList(ui->listBox_Trees));
        m_Register.setItemByPath(File, Section, "Servers", joinList(ui->listBox_Servers));
        m_Register.sync();
        // close() is reached only when every write and the sync have returned without throwing.
        close();
    });
}

// Add greys itself when it empties its box: the focus goes back to the box for the next name,
// never on to the list, whose search would take that name and choose a row for Delete.
void frmConfigurationImpl::lineEdit_Tree_changedText(const QString& text) {
    TVC_TRACE_METHOD();
    vkSetButtonEnabled(*ui->pushButton_AddTree, !text.isEmpty(), *ui->lineEdit_Tree);
}

void frmConfigurationImpl::lineEdit_Server_changedText(const QString& text) {
    TVC_TRACE_METHOD();
    vkSetButtonEnabled(*ui->pushButton_AddServer, !text.isEmpty(), *ui->lineEdit_Server);
}

void frmConfigurationImpl::pushButton_AddTree_clicked() {
    TVC_TRACE_METHOD();
    // A rejected name returns here and leaves the text in the box, since the clear below is
    // skipped.
    if (!tvcIsListable(this, ui->lineEdit_Tree->text()))
        return;
    // Upper-cased as fillList does, so typed names and names read from the file look alike.
    ui->listBox_Trees->addItem(QString::fromUtf8(ConvertToUpper(utf8(ui->lineEdit_Tree->text())).c_str()));
    // Clearing fires textChanged with empty text, which greys Add through
    // lineEdit_Tree_changedText.
    ui->lineEdit_Tree->clear();
}

void frmConfigurationImpl::pushButton_AddServer_clicked() {
    TVC_TRACE_METHOD();
    if (!tvcIsListable(this, ui->lineEdit_Server->text()))
        return;
    ui->listBox_Servers->addItem(QString::fromUtf8(ConvertToUpper(utf8(ui->lineEdit_Server->text())).c_str()));
    ui->lineEdit_Server->clear();
}

void frmConfigurationImpl::listBox_Trees_Selection_Changed() {
    TVC_TRACE_METHOD();
    // Tree Properties follows the search-scope switch: tree properties are offered only while that
    // switch is on.
    ui->pushButton_DeleteTree->setEnabled(true);
    ui->pushButton_TreeProperties->setEnabled(ui->checkBox_EnableLDAPContextSearchScope->isChecked());
}

void frmConfigurationImpl::pushButton_DeleteTree_clicked() {
    TVC_TRACE_METHOD();
    // currentRow is -1 when no row is current; takeItem then returns null, and deleting null does
    // nothing.
    delete ui->listBox_Trees->takeItem(ui->listBox_Trees->currentRow());
    // Nothing stays selected while the buttons that act on a selection are off.
    ui->listBox_Trees->clearSelection();
    // These lines must follow clearSelection: clearing fires listBox_Trees_Selection_Changed,
    // which turns Delete and Tree Properties back on.
    ui->pushButton_DeleteTree->setEnabled(false);
    ui->pushButton_TreeProperties->setEnabled(false);
    ui->lineEdit_Tree->setFocus();
}

void frmConfigurationImpl::listBox_Servers_Selection_Changed() {
    TVC_TRACE_METHOD();
    // row is -1 when no row is current, which leaves both arrows off; with three rows, row 0
    // enables only Down, row 2 only Up and row 1 both.
    const int row = ui->listBox_Servers->currentRow();
    ui->pushButton_DeleteServer->setEnabled(true);
    ui->pushButton_ServerProperties->setEnabled(true);
    // Up on the first row and Down on the last grey themselves: the focus goes back to the list,
    // not to the other arrow or OK.
    vkSetButtonEnabled(*ui->pushButton_UpServer, row > 0, *ui->listBox_Servers);
    vkSetButtonEnabled(*ui->pushButton_DownServer, row >= 0 && row < ui->listBox_Servers->count() - 1,
                       *ui->listBox_Servers);
}

void frmConfigurationImpl::pushButton_DeleteServer_clicked() {
    TVC_TRACE_METHOD();
    delete ui->listBox_Servers->takeItem(ui->listBox_Servers->currentRow());
    // Nothing stays selected while the buttons that act on a selection are off.
    ui->listBox_Servers->clearSelection();
    // Placed after clearSelection for the same reason as in the tree delete: the selection slot it
    // fires would otherwise leave these buttons on.
    ui->pushButton_DeleteServer->setEnabled(false);
    ui->pushButton_ServerProperties->setEnabled(false);
    ui->pushButton_UpServer->setEnabled(false);
    ui->pushButton_DownServer->setEnabled(false);
    ui->lineEdit_Server->setFocus();
}

void frmConfigurationImpl::checkBox_EnableTreelessLogin_toggled(bool on) {
    TVC_TRACE_METHOD();
    if (on) {
        // Treeless login needs contextless login: it is forced on and cannot be turned off here.
        if (!ui->checkBox_EnableLDAPContextSearchScope->isChecked()) {
            ui->lineEdit_Tree->setEnabled(false);
            ui->listBox_Trees->setEnabled(false);
        }
        ui->checkBox_EnableLDAPContextlessLogin->setEnabled(false);
        // When the box was off, this runs checkBox_EnableContextlessLogin_toggled(true), which
        // enables the server widgets and the search-scope switch but, with treeless now on, leaves
        // the tree widgets alone.
        ui->checkBox_EnableLDAPContextlessLogin->setChecked(true);
    } else {
        ui->lineEdit_Tree->setEnabled(true);
        ui->listBox_Trees->setEnabled(true);
        ui->checkBox_EnableLDAPContextlessLogin->setEnabled(true);
    }
}

void frmConfigurationImpl::checkBox_EnableContextlessLogin_toggled(bool on) {
    TVC_TRACE_METHOD();
    if (on) {
        // While treeless is on, the tree widgets stay as the treeless and search-scope slots left
        // them.
        if (!ui->checkBox_EnableLDAPTreelessLogin->isChecked()) {
            ui->lineEdit_Tree->setEnabled(true);
            ui->listBox_Trees->setEnabled(true);
        }
        ui->listBox_Servers->setEnabled(true);
        ui->lineEdit_Server->setEnabled(true);
        ui->checkBox_EnableLDAPContextSearchScope->setEnabled(true);
    } else {
        // Turning contextless off also unchecks search scope, and its slot then greys Tree
        // Properties.
        ui->lineEdit_Tree->setEnabled(false);
        ui->listBox_Trees->setEnabled(false);
        ui->lineEdit_Server->setEnabled(false);
        ui->listBox_Servers->setEnabled(false);
        ui->checkBox_EnableLDAPContextSearchScope->setEnabled(false);
        ui->checkBox_EnableLDAPContextSearchScope->setChecked(false);
    }
}

void frmConfigurationImpl::checkBox_EnableContextSearchScope_toggled(bool on) {
    TVC_TRACE_METHOD();
    // Search scope overrides the tree widgets only while treeless is on; otherwise the contextless
    // slot decides them.
    const bool treeless = ui->checkBox_EnableLDAPTreelessLogin->isChecked();
    if (on) {
        if (treeless) {
            ui->lineEdit_Tree->setEnabled(true);
            ui->listBox_Trees->setEnabled(true);
        }
        // Tree Properties returns only if a tree is still selected, as
        // listBox_Trees_Selection_Changed would set it.
        if (!ui->listBox_Trees->selectedItems().isEmpty())
            ui->pushButton_TreeProperties->setEnabled(true);
    } else {
        if (treeless) {
            ui->lineEdit_Tree->setEnabled(false);
            ui->listBox_Trees->setEnabled(false);
        }
        ui->pushButton_TreeProperties->setEnabled(false);
    }
}

void frmConfigurationImpl::pushButton_UpServer_clicked() {
    TVC_TRACE_METHOD();
    // Up is enabled only for row > 0, so a click asks for a target row from 0 up.
    vkListRows::exchangeCurrentWith(*ui->listBox_Servers, ui->listBox_Servers->currentRow() - 1);
}

void frmConfigurationImpl::pushButton_DownServer_clicked() {
    TVC_TRACE_METHOD();
    vkListRows::exchangeCurrentWith(*ui->listBox_Servers, ui->listBox_Servers->currentRow() + 1);
}

void frmConfigurationImpl::pushButton_TreeProperties_clicked() {
    TVC_TRACE_METHOD();
    // currentItem is null when no row is current, and then nothing opens.
    QListWidgetItem* current = ui->listBox_Trees->currentItem();
    if (!current)
        return;
    m_pTreeProperties->setWindowTitle(QStringLiteral("Tree Properties: ") + current->text());
    m_pTreeProperties->setTreeName(utf8(current->text()));
    // show() runs the dialog's setVisible override, which reads the section named by the tree, so
    // the name must be set before this call.
    m_pTreeProperties->show();
}

void frmConfigurationImpl::pushButton_ServerProperties_clicked() {
    TVC_TRACE_METHOD();
    QListWidgetItem* current = ui->listBox_Servers->currentItem();
    if (!current)
        return;
    m_pServerProperties->setWindowTitle(QStringLiteral("Server Properties: ") + current->text());
    m_pServerProperties->setServerName(utf8(current->text()));
    // As for trees: the server name is set first, because showing reads that server's section.
    m_pServerProperties->show();
}
