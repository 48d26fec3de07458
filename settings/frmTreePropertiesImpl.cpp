/*
 * Edits one tree's section of LdapTreeProperties.ini, named by the upper-cased name given through
 * setTreeName before the dialog is shown. Showing sets the search-scope radio button from the file
 * and splits the Contexts key on ';' into the ordered list. OK removes the section and writes
 * exactly one scope key and the joined list back. In between, the line-edit and list slots keep
 * Add, Replace, Delete and the arrows enabled only when they have something to act on.
 */
#include "frmTreePropertiesImpl.h"

#include "krnOptionsEngine.h"
#include "tvcListableName.h"
#include "tvcStringUtils.h"
#include "tvcUserDirectory.h"
#include "ui_frmTreeProperties.h"
#include "vkListRows.h"
#include "vkMessageBox.h"
#include "vkSetButtonEnabled.h"

namespace {
const char* const File = "LdapTreeProperties.ini";

} // namespace

frmTreePropertiesImpl::frmTreePropertiesImpl() : frmTreeProperties(nullptr), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    tvcUserDirectory::locate(m_Register);
}

frmTreePropertiesImpl::~frmTreePropertiesImpl() {
    TVC_TRACE_METHOD();
    try {
        m_Register.sync();
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void frmTreePropertiesImpl::setTreeName(const std::string& name) {
    TVC_TRACE_METHOD();
    m_TreeName = name;
}

std::string frmTreePropertiesImpl::getTreeName() const {
    return m_TreeName;
}

void frmTreePropertiesImpl::setVisible(bool visible) {
    if (visible)
        Guarded([this] { fill(); });
    frmTreeProperties::setVisible(visible);
}

void frmTreePropertiesImpl::fill() {
    TVC_TRACE_METHOD();
    const std::string section = ConvertToUpper(m_TreeName);
    // Only a non-empty SearchContextAndSubtree key selects subtree; a missing key, or a
    // SearchContextOnly key alone, gives context only.
    if (!m_Register.getItemByPath(File, section, "SearchContextAndSubtree", "").empty())
        ui->radioButton_SearchContextAndSubtree->setChecked(true);
    else
        ui->radioButton_SearchContextOnly->setChecked(true);

    ui->listBox_Contexts->clear();
    // Contexts keep their case as stored, unlike tree and server names.
    for (const auto& context : SplitCommaDelimitedString(m_Register.getItemByPath(File, section, "Contexts", ""), ';'))
        ui->listBox_Contexts->addItem(QString::fromUtf8(context.c_str()));
    m_Register.sync();
}

void frmTreePropertiesImpl::lineEdit_Context_textChanged(const QString&) {
    TVC_TRACE_METHOD();
    // Replace needs both typed text and a selected context: with text but no selection, only Add
    // is enabled.
    const bool typed = !ui->lineEdit_Context->text().isEmpty();
    // Add and Replace grey themselves when they empty the box: the focus goes back to the box,
    // never on to Delete, which the next Return would press.
    vkSetButtonEnabled(*ui->pushButton_ReplaceContext, typed && !ui->listBox_Contexts->selectedItems().isEmpty(),
                       *ui->lineEdit_Context);
    vkSetButtonEnabled(*ui->pushButton_AddContext, typed, *ui->lineEdit_Context);
}

void frmTreePropertiesImpl::pushButton_AddContext_clicked() {
    TVC_TRACE_METHOD();
    if (!tvcIsListable(this, ui->lineEdit_Context->text()))
        return;
    // The context is added as typed, without upper-casing.
    ui->listBox_Contexts->addItem(ui->lineEdit_Context->text());
    ui->lineEdit_Context->clear();
}

void frmTreePropertiesImpl::pushButton_DeleteContext_clicked() {
    TVC_TRACE_METHOD();
    delete ui->listBox_Contexts->takeItem(ui->listBox_Contexts->currentRow());
    // Nothing stays selected while the buttons that act on a selection are off.
    ui->listBox_Contexts->clearSelection();
    // These lines follow clearSelection because clearing fires
    // pushButton_DeleteContext_SelectionChanged, which turns Delete back on.
    ui->pushButton_DeleteContext->setEnabled(false);
    ui->lineEdit_Context->setFocus();
    ui->pushButton_UpContext->setEnabled(false);
    ui->pushButton_DownContext->setEnabled(false);
    ui->pushButton_ReplaceContext->setEnabled(false);
}

void frmTreePropertiesImpl::pushButton_DeleteContext_SelectionChanged() {
    TVC_TRACE_METHOD();
    // Any selection change, including a cleared selection, turns Delete on.
    ui->pushButton_DeleteContext->setEnabled(true);
}

void frmTreePropertiesImpl::listBox_Contexts_SelectionChanged() {
    TVC_TRACE_METHOD();
    const int row = ui->listBox_Contexts->currentRow();
    // lineEdit_Context_textChanged covers the other order, where text is typed after a row is
    // selected.
    ui->pushButton_ReplaceContext->setEnabled(!ui->lineEdit_Context->text().isEmpty());
    // Up on the first row and Down on the last grey themselves: the focus goes back to the list,
    // not to the other arrow or OK.
    vkSetButtonEnabled(*ui->pushButton_UpContext, row > 0, *ui->listBox_Contexts);
    // With four contexts, row 0 enables only Down, row 3 only Up and rows 1 and 2 both; row -1
    // enables neither.
    vkSetButtonEnabled(*ui->pushButton_DownContext, row >= 0 && row < ui->listBox_Contexts->count() - 1,
                       *ui->listBox_Contexts);
}

void frmTreePropertiesImpl::pushButton_ReplaceContext_clicked() {
    TVC_TRACE_METHOD();
    if (!tvcIsListable(this, ui->lineEdit_Context->text()))
        return;
    if (QListWidgetItem* current = ui->listBox_Contexts->currentItem())
        current->setText(ui->lineEdit_Context->text());
    // Clearing fires lineEdit_Context_textChanged, which greys Add and Replace before the focus
    // returns to the box.
    ui->lineEdit_Context->clear();
    ui->lineEdit_Context->setFocus();
}

void frmTreePropertiesImpl::pushButton_UpContext_clicked() {
    TVC_TRACE_METHOD();
    // Up is enabled only for row > 0, so a click asks for a target row from 0 up.
    vkListRows::exchangeCurrentWith(*ui->listBox_Contexts, ui->listBox_Contexts->currentRow() - 1);
}

void frmTreePropertiesImpl::pushButton_DownContext_clicked() {
    TVC_TRACE_METHOD();
    vkListRows::exchangeCurrentWith(*ui->listBox_Contexts, ui->listBox_Contexts->currentRow() + 1);
}

void frmTreePropertiesImpl::pushButton_OK_clicked() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        const std::string section = ConvertToUpper(m_TreeName);
        m_Register.RemoveSection(File, section);
        // Exactly one scope key is written, so on the next show fill's check on
        // SearchContextAndSubtree alone decides the mode.
        if (ui->radioButton_SearchContextAndSubtree->isChecked())
            m_Register.setItemByPath(File, section, "SearchContextAndSubtree", "1");
        else
            m_Register.setItemByPath(File, section, "SearchContextOnly", "1");
        std::string contexts;
        // Each row gets a trailing ';': contexts A and B give "A;B;".
        for (int row = 0; row < ui->listBox_Contexts->count(); ++row)
            contexts += ui->listBox_Contexts->item(row)->text().toUtf8().toStdString() + ";";
        m_Register.setItemByPath(File, section, "Contexts", contexts);
        m_Register.sync();
        // close() is reached only when every write and the sync have returned without throwing.
        close();
    });
}
