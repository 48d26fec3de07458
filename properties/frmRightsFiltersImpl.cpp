/*
 * Implements the inherited rights filter and trustee dialog. Each time the dialog is shown,
 * reloadRights reads the filter mask and either the trustees above the directory or those below it
 * from the kernel engine. It records separately whether each part has been loaded and whether it
 * has been edited. Apply stores only the parts that are both loaded and edited, then reads
 * everything back. The filter can be edited only when the Access Control right holds both before
 * and after a reload. A context menu on a trustee row shows that trustee's effective rights, or a
 * message saying whether the user may modify the filter at the row's level.
 */
#include "frmRightsFiltersImpl.h"

#include "guiTEPropertyEngine.h"
#include "krnTEPropertyEngine.h"
#include "tvcNetworkPictures.h"
#include "tvcStringUtils.h"
#include "tvcTr.h"
#include "ui_frmRightsFilters.h"
#include "vkMessageBox.h"
#include "vkModal.h"
#include "vkSemaphoreCheckBox.h"
#include "vkSetButtonEnabled.h"
#include "vkTrusteeListViewItem.h"

#include <QCheckBox>
#include <QPushButton>

#include <set>

namespace {

// The filter boxes with their texts and the bits they stand for.
struct FilterBox {
    // A pointer to a member of the generated Ui struct, applied as ui.get()->*box, so that a
    // single static table can reach this dialog's widgets.
    vkSemaphoreCheckBox* Ui::frmRightsFilters::*box;
    const char* text;
    std::uint16_t bit;
};
// The order of this table sets the order of filterBoxes(), so every loop over the boxes walks them
// in this order. Each text is marked with N_ and translated with tvcTr when the constructor sets
// it.
const FilterBox kFilterBoxes[] = {
    {&Ui::frmRightsFilters::vkSemaphoreCheckBox_Read, N_("Rea&d"), absRights::Read},
    {&Ui::frmRightsFilters::vkSemaphoreCheckBox_Erase, N_("&Erase"), absRights::Erase},
    {&Ui::frmRightsFilters::vkSemaphoreCheckBox_Modify, N_("&Modify"), absRights::Modify},
    {&Ui::frmRightsFilters::vkSemaphoreCheckBox_AccessControl, N_("Access C&ontrol"), absRights::AccessControl},
    {&Ui::frmRightsFilters::vkSemaphoreCheckBox_Write, N_("&Write"), absRights::Write},
    {&Ui::frmRightsFilters::vkSemaphoreCheckBox_Create, N_("Crea&te"), absRights::Create},
    {&Ui::frmRightsFilters::vkSemaphoreCheckBox_FileScan, N_("&File Scan"), absRights::FileScan},
    {&Ui::frmRightsFilters::vkSemaphoreCheckBox_Supervisor, N_("Super&visor"), absRights::Supervisor},
};

// The trustee flags and the rights bits they stand for.
const std::pair<int, std::uint16_t> kFlagBits[] = {
    {absTrusteeEntry::Supervisor, absRights::Supervisor}, {absTrusteeEntry::Read, absRights::Read},
    {absTrusteeEntry::Write, absRights::Write},           {absTrusteeEntry::Erase, absRights::Erase},
    {absTrusteeEntry::Create, absRights::Create},         {absTrusteeEntry::Modify, absRights::Modify},
    {absTrusteeEntry::FileScan, absRights::FileScan},     {absTrusteeEntry::AccessControl, absRights::AccessControl},
};

} // namespace

// The effective rights form is a member of this dialog, built with no engine, and is reused for
// every "Current Effective Rights" request.
frmRightsFiltersImpl::frmRightsFiltersImpl(guiTEPropertyEngine* anEngine)
    : frmRightsFilters(nullptr, nullptr, false, {}), guiTEPropertyEngineHolder(anEngine), guiExceptionProcessor(this),
      m_ContextMenu(std::make_unique<QMenu>()), m_EffectiveRightsForm(nullptr) {
    m_ContextMenu->addAction(tvcTr("Current Effective Rights"), this, &frmRightsFiltersImpl::showRightsForm);
    m_ContextMenu->addSeparator();
    m_ContextMenu->addAction(tvcTr("Properties"), this, &frmRightsFiltersImpl::showMsgBox);
    vkTrusteeListView* list = ui->vkTrusteeListView_Trustees;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Turns the point in viewport coordinates into the row under it, a global screen position for
    // the popup, and the column under it.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& position) {
        listViewMenuRequested(list->itemAt(position), list->viewport()->mapToGlobal(position),
                              list->columnAt(position.x()));
    });

    setFixedSize(size());
    ui->PixmapLabel_TarvexLogoSmall->setPixmap(tvcNetworkPictures::logo());

    list->setShowVolumePath(true);
    list->setSortingEnabled(false);

    // Renames each box to its translated text and makes every click recount the boxes for Set All
    // and Clear All.
    for (const FilterBox& filter : kFilterBoxes) {
        QCheckBox* box = (ui.get()->*filter.box)->checkBox();
        box->setText(tvcTr(filter.text));
        connect(box, &QCheckBox::clicked, this, &frmRightsFiltersImpl::checkAllButtonsState);
    }
    connect(list, &QTreeWidget::itemSelectionChanged, this, &frmRightsFiltersImpl::onTrusteeView_selectionChanged);
    // Qt calls slots on one signal in the order they were connected, so the edited flag is already
    // set when onTrusteesChanged enables Apply. The box connections below work the same way.
    connect(list, &vkTrusteeListView::trusteeEntryChanged, this, [this] { m_TrusteesEdited = true; });
    connect(list, &vkTrusteeListView::trusteeEntryChanged, this, &frmRightsFiltersImpl::onTrusteesChanged);
    for (const FilterBox& filter : kFilterBoxes) {
        QCheckBox* box = (ui.get()->*filter.box)->checkBox();
        connect(box, &QCheckBox::clicked, this, [this] { m_FilterEdited = true; });
        connect(box, &QCheckBox::clicked, this, &frmRightsFiltersImpl::onTrusteesChanged);
    }

    checkAllButtonsState();
    for (vkSemaphoreCheckBox* box : filterBoxes())
        box->setChecked(true);
}

frmRightsFiltersImpl::~frmRightsFiltersImpl() = default;

// The kernel engine is fetched through the GUI engine on every call rather than cached.
krnTEPropertyEngine* frmRightsFiltersImpl::engine() const {
    return getguiTEPropertyEngine()->getkrnTEPropertyEngine();
}

// Returns the boxes in kFilterBoxes order.
QList<vkSemaphoreCheckBox*> frmRightsFiltersImpl::filterBoxes() const {
    QList<vkSemaphoreCheckBox*> boxes;
    for (const FilterBox& filter : kFilterBoxes)
        boxes << ui.get()->*filter.box;
    return boxes;
}

// Each time the dialog is shown, the edited flags and Apply are reset and everything is read
// again. A failed reload is handled by Guarded, so it does not stop the dialog from showing.
void frmRightsFiltersImpl::setVisible(bool visible) {
    frmRightsFilters::setVisible(visible);
    if (!visible)
        return;
    // Everything shown is read again, so nothing of an earlier opening counts as edited.
    m_FilterEdited = false;
    m_TrusteesEdited = false;
    setChanged(false);
    Guarded([this] { reloadRights(); });
}

// The Access Control right is read before and after the reads, and editing is enabled only when
// both answers allow it. A failure in reloadTrustees is handled inside that method. A failure in
// loadFilterRights is rethrown, which skips every step after it and leaves editing disabled.
void frmRightsFiltersImpl::reloadRights() {
    // Until this entry's filter and trustees have been read, the boxes and rows
    // may still be another entry's: nothing of them may be edited or stored.
    m_FilterLoaded = false;
    disableEditing();
    ui->vkTrusteeListView_Trustees->clear();
    m_TrusteesLoaded = false;
    m_TrusteesEdited = false;
    // The answer is kept in a variable so that it can be compared with a second question asked
    // after the reads.
    const bool accessControl = engine()->hasAccessControlRight();
    reloadTrustees();
    loadFilterRights();
    updateViewButtonText();
    updateApplyButton();
    if (accessControl && engine()->hasAccessControlRight()) {
        enableEditing();
        checkAllButtonsState();
    } else {
        disableEditing();
    }
}

// Reads the trustees below the directory when m_BelowMode is set, and those above it otherwise. A
// failure is shown here and not passed on, so the filter is still loaded afterwards.
void frmRightsFiltersImpl::reloadTrustees() {
    try {
        krnTEPropertyEngine* krn = engine();
        ui->vkTrusteeListView_Trustees->setTrusteeEntries(m_BelowMode ? krn->getBelowTrustees()
                                                                      : krn->getAboveTrustees());
        m_TrusteesLoaded = true;
        m_TrusteesEdited = false;
    } catch (const bcpException& e) {
        // Rows of another entry or of a partial read must never be stored.
        ui->vkTrusteeListView_Trustees->clear();
        m_TrusteesLoaded = false;
        m_TrusteesEdited = false;
        ProcessException(e);
    }
}

// On failure the boxes are cleared and locked, and the exception is passed on to the caller of
// reloadRights.
void frmRightsFiltersImpl::loadFilterRights() {
    m_FilterEdited = false;
    try {
        setFilterRights(engine()->getInheritedRightsMask());
        m_FilterLoaded = true;
    } catch (const bcpException&) {
        // No box may go on showing the filter of the entry shown before.
        setFilterRights(absRights());
        disableEditing();
        throw;
    }
}

// Stores the mask, sets each box from its bit, and then updates Set All and Clear All to match.
void frmRightsFiltersImpl::setFilterRights(const absRights& aRights) {
    m_FilterRights = aRights;
    for (const FilterBox& filter : kFilterBoxes)
        (ui.get()->*filter.box)->setChecked(aRights.getFlag(filter.bit));
    checkAllButtonsState();
}

// Starts from the stored mask, so any bits that no box stands for are carried over unchanged. Only
// the eight box bits follow the boxes.
absRights frmRightsFiltersImpl::getFilterRights() {
    absRights rights(m_FilterRights.getMask());
    for (const FilterBox& filter : kFilterBoxes)
        rights.setFlag(filter.bit, (ui.get()->*filter.box)->isChecked());
    m_FilterRights = rights;
    return rights;
}

// Returns early when the mode does not change, which avoids reading the trustees again. Otherwise
// the list is refilled from the other side of the directory.
void frmRightsFiltersImpl::setBelowMode(bool aBelow) {
    if (m_BelowMode == aBelow)
        return;
    m_BelowMode = aBelow;
    reloadTrustees();
    updateViewButtonText();
}

// Apply is touched only when the flag actually changes.
void frmRightsFiltersImpl::setChanged(bool aChanged) {
    if (m_Changed == aChanged)
        return;
    m_Changed = aChanged;
    updateApplyButton();
}

void frmRightsFiltersImpl::updateApplyButton() {
    ui->PushButton_Apply->setEnabled(m_Changed);
}

void frmRightsFiltersImpl::updateViewButtonText() {
    ui->PushButton_View->setText(m_BelowMode ? tvcTr("View Inherited Trustees Above Directory")
                                             : tvcTr("View Trustees Below Directory"));
}

void frmRightsFiltersImpl::enableEditing() {
    for (vkSemaphoreCheckBox* box : filterBoxes())
        box->setEnabled(true);
    ui->PushButton_SetAll->setEnabled(true);
    ui->PushButton_ClearAll->setEnabled(true);
}

// Unlike enableEditing, this also greys Remove and Apply. Those two are otherwise set by the row
// selection and by m_Changed.
void frmRightsFiltersImpl::disableEditing() {
    for (vkSemaphoreCheckBox* box : filterBoxes())
        box->setEnabled(false);
    ui->PushButton_SetAll->setEnabled(false);
    ui->PushButton_ClearAll->setEnabled(false);
    ui->PushButton_Remove->setEnabled(false);
    ui->PushButton_Apply->setEnabled(false);
}

// Set All stays enabled unless all eight boxes are checked, and Clear All unless none is. For
// example, with 3 boxes checked both buttons are enabled; with 8 checked only Clear All is.
void frmRightsFiltersImpl::checkAllButtonsState() {
    int checked = 0;
    for (vkSemaphoreCheckBox* box : filterBoxes())
        checked += box->isChecked() ? 1 : 0;
    // Set All and Clear All grey themselves by their own press: the focus goes back to the
    // filter, not to the other one or to OK, which the next Return would press.
    QWidget& filter = *ui->vkSemaphoreCheckBox_Read->checkBox();
    vkSetButtonEnabled(*ui->PushButton_SetAll, checked != static_cast<int>(std::size(kFilterBoxes)), filter);
    vkSetButtonEnabled(*ui->PushButton_ClearAll, checked != 0, filter);
}

// --- Slots ---

bool frmRightsFiltersImpl::storeChanges() {
    // Each part is stored only if it was both edited and loaded, and its edited flag is cleared
    // only after its own store succeeds. If the trustee store fails, the filter may already have
    // been stored. The trustees go to whichever side, above or below, the list is showing.
    try {
        krnTEPropertyEngine* krn = engine();
        if (m_FilterEdited && m_FilterLoaded) {
            krn->setInheritedRightsMask(getFilterRights());
            m_FilterEdited = false;
        }
        if (m_TrusteesEdited && m_TrusteesLoaded) {
            // The whole current list is sent as the new set, not just the rows that were added or
            // removed.
            const auto trustees = ui->vkTrusteeListView_Trustees->getTrusteeEntries();
            if (m_BelowMode)
                krn->setBelowTrustees(trustees);
            else
                krn->setAboveTrustees(trustees);
            m_TrusteesEdited = false;
        }
        return true;
    } catch (const bcpException& e) {
        ProcessException(e);
        return false;
    }
}

// The reload runs whether or not the store succeeded, and only afterwards is Apply cleared.
void frmRightsFiltersImpl::onPushButton_Apply_Clicked() {
    // After a failed store (the failure, naming what was not stored, has been
    // shown) the dialog reads back what the server holds now: part of the
    // edits may have been stored, and repeating the rest would only fail again.
    storeChanges();
    Guarded([this] {
        reloadRights();
        setChanged(false);
    });
}

// Used by Set All and Clear All, whose own setChecked calls do not go through the per-box click
// connections.
void frmRightsFiltersImpl::markFilterEdited() {
    m_FilterEdited = true;
    setChanged(true);
}

void frmRightsFiltersImpl::onPushButton_ClearAll_Clicked() {
    for (vkSemaphoreCheckBox* box : filterBoxes())
        box->setChecked(false);
    checkAllButtonsState();
    markFilterEdited();
}

void frmRightsFiltersImpl::onPushButton_SetAll_Clicked() {
    for (vkSemaphoreCheckBox* box : filterBoxes())
        box->setChecked(true);
    checkAllButtonsState();
    markFilterEdited();
}

// Closed, not only hidden: see frmSpaceRestrictionsImpl::onPushButton_Cancel_Clicked. Cancel
// and Escape reject the dialog, which closes it as well.
void frmRightsFiltersImpl::onPushButton_OK_Clicked() {
    // The pending edits are applied only when there are any. The dialog then closes either way.
    if (m_Changed)
        onPushButton_Apply_Clicked();
    close();
}

// The rows are collected before any is deleted, because deleting a row removes it from the
// selection. Each deletion marks the trustees edited and enables Apply.
void frmRightsFiltersImpl::onPushButton_Remove_Clicked() {
    // Top to bottom: the selection in display order.
    QList<QTreeWidgetItem*> selected;
    QTreeWidget* list = ui->vkTrusteeListView_Trustees;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            selected << list->topLevelItem(i);
    for (QTreeWidgetItem* item : selected) {
        delete item;
        m_TrusteesEdited = true;
        setChanged(true);
    }
}

// With pending changes, Yes applies them and No only clears the edited flags, so nothing from the
// current view is stored later. In both cases the view then switches sides.
void frmRightsFiltersImpl::onPushButton_View_Clicked() {
    if (m_Changed) {
        vkMessageBox question(QMessageBox::Warning, tvcTr("Warning"),
                              tvcTr("Trustees have been changed. Apply changes ?"), this);
        // ask returns the value given to the chosen answer. Only 1, Yes, leads to applying.
        auto* yes = static_cast<QPushButton*>(question.addAnswer(tvcTr("&Yes"), 1));
        question.addAnswer(tvcTr("&No"), 0);
        question.setDefaultButton(yes);
        if (question.ask(0) == 1) {
            onPushButton_Apply_Clicked();
        } else {
            m_FilterEdited = false;
            m_TrusteesEdited = false;
            setChanged(false);
        }
    }
    // setBelowMode reloads the trustees for the other side and retitles the button.
    setBelowMode(!m_BelowMode);
}

void frmRightsFiltersImpl::onTrusteeView_selectionChanged() {
    // Asks the server only when a row is selected; a failure is shown, never passed on.
    // A row lies at its own level: it may be removed only with Access Control there.
    Guarded([this] {
        const QList<QTreeWidgetItem*> selected = ui->vkTrusteeListView_Trustees->selectedItems();
        bool removable = !selected.isEmpty();
        // Each volume path is asked about only once, compared in upper case. Once one level lacks
        // Access Control, no further levels are asked. For example, selected rows at "A", "a" and
        // "B" make at most two queries.
        std::set<std::string> levelsAsked;
        for (QTreeWidgetItem* item : selected) {
            const std::string level = static_cast<vkTrusteeListViewItem*>(item)->getTrusteeEntry().getVolumePath();
            if (!removable || !levelsAsked.insert(ConvertToUpper(level)).second)
                continue;
            removable = engine()->getEffectiveRights(level).getFlag(absRights::AccessControl);
        }
        // Remove greys itself once its rows are gone: the focus stays with the list, not on to the
        // filter below, where the next Space would turn a right off.
        vkSetButtonEnabled(*ui->PushButton_Remove, removable, *ui->vkTrusteeListView_Trustees);
    });
}

void frmRightsFiltersImpl::onTrusteesChanged() {
    setChanged(true);
}

// Only the global position is used. Without a current row, no menu is shown.
void frmRightsFiltersImpl::listViewMenuRequested(QTreeWidgetItem*, const QPoint& aPosition, int) {
    TVC_TRACE_METHOD();
    if (ui->vkTrusteeListView_Trustees->currentItem() == nullptr)
        return;
    m_ContextMenu->popup(aPosition);
}

// The entry's own flags are replaced with the trustee's effective rights, mapped through
// kFlagBits, before the reused form is shown modally.
void frmRightsFiltersImpl::showRightsForm() {
    TVC_TRACE_METHOD();
    auto* current = static_cast<vkTrusteeListViewItem*>(ui->vkTrusteeListView_Trustees->currentItem());
    if (current == nullptr)
        return;
    Guarded([this, current] {
        absTrusteeEntry entry = current->getTrusteeEntry();
        const absRights rights = engine()->getTrusteeEffectiveRights(entry);
        for (const auto& [flag, bit] : kFlagBits)
            entry.checkFlag(flag, rights.getFlag(bit));
        m_EffectiveRightsForm.setTrusteeEntry(entry);
        vkModal::exec(m_EffectiveRightsForm);
    });
}

// The verdict depends on the Access Control right at the row's own volume path, not at the entry
// this dialog was opened for.
void frmRightsFiltersImpl::showMsgBox() {
    TVC_TRACE_METHOD();
    auto* current = static_cast<vkTrusteeListViewItem*>(ui->vkTrusteeListView_Trustees->currentItem());
    if (current == nullptr)
        return;
    Guarded([this, current] {
        const absTrusteeEntry entry = current->getTrusteeEntry();
        // The filter at a level is changed with the Access Control right there.
        const bool mayModify = engine()->getEffectiveRights(entry.getVolumePath()).getFlag(absRights::AccessControl);
        const QString verdict = mayModify ? tvcTr("You have rights to modify Inherited rights at this level.")
                                          : tvcTr("You haven't rights to modify Inherited rights at this level.");
        const QString message = tvcTr("User:") + QString::fromStdString(entry.getUserName()) + tvcTr("\nPath:") +
                                QString::fromStdString(entry.getVolumePath()) + QStringLiteral("\n\n") + verdict;
        vkMessageBox::inform(this, QMessageBox::Warning, tvcTr("Tarvex Properties"), message);
    });
}
