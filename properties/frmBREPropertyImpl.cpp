/*
 * Implements the entry property dialog on top of its generated form. The constructor keeps a
 * pointer to each of the five page widgets, so pages can be taken out of the tab widget and put
 * back; m_PageShown records which ones are in it. refreshPropertyForm clears the three change
 * flags, chooses the pages by mode, entry kind and rights, runs the page fillers, and finally lets
 * the property-page options take pages away. The change flags drive the Apply button. Apply stores
 * through storeChanges and then refreshes, OK applies and then closes, and with no page left a
 * placeholder window is shown in place of the dialog.
 */
#include "frmBREPropertyImpl.h"

#include "absNameSpace.h"
#include "bcpConnection2.h"
#include "bfsErrorCodes.h"
#include "frmPropertiesEmptyImpl.h"
#include "guiTEPropertyEngine.h"
#include "krnOptionsEngine.h"
#include "krnTEPropertyEngine.h"
#include "tvcNetworkPictures.h"
#include "tvcPropertyPictures.h"
#include "tvcTr.h"
#include "ui_frmBREProperty.h"
#include "vkSetButtonEnabled.h"
#include "vkTreeViewRootItem.h"

#include <QHeaderView>

namespace {

// The classes of directory objects the tree offers as trustees, in the order they are listed.
const char* const kTrusteeClasses[] = {"Organization", "Organizational Unit", "User", "Group", "Locality"};

} // namespace

// Built with no parent and not modal; the base form's constructor has already sized the dialog,
// and that size is then fixed.
frmBREPropertyImpl::frmBREPropertyImpl(guiTEPropertyEngine* anEngine)
    : frmBREProperty(nullptr, nullptr, false, {}), guiTEPropertyEngineHolder(anEngine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    setFixedSize(size());
    // One decoded picture shared by the four pages.
    const QPixmap logoPicture = tvcNetworkPictures::logo();
    for (QLabel* logo : {ui->PixmapLabel_LogoBox_VStat, ui->PixmapLabel_LogoBox_VInfo, ui->PixmapLabel_LogoBox_File,
                         ui->PixmapLabel_LogoBox_Folder})
        logo->setPixmap(logoPicture);

    // The form's tab order must follow the Page enum (volume statistics, volume information, file,
    // folder, rights). This must run before any page is removed, while widget(i) still returns all
    // five; m_PageShown starts all true to match. A missing tab leaves a null slot, which page()
    // turns into an assertion.
    for (int i = 0; i < PageCount; ++i)
        m_Pages[i] = ui->TabWidget_Main->widget(i);
    ui->TabWidget_Main->setCurrentIndex(0);

    // The trustee list is connected here rather than in the base form; an edit of an entry marks
    // the trustees changed, as Add and Remove do.
    connect(ui->TrusteeListView, &QTreeWidget::itemSelectionChanged, this,
            &frmBREPropertyImpl::onTrusteeListView_selectionChanged);
    connect(ui->TrusteeListView, &vkTrusteeListView::trusteeEntryChanged, this, &frmBREPropertyImpl::onTrusteesChanged);

    ui->vkChart_DirUsage->setRimColor(QColor(127, 0, 127));
    // The tree gets its source before ResetGUIForm takes out the file and folder pages, so a new
    // dialog holds three pages until the first refresh.
    prepareTreeView();
    ResetGUIForm();
}

frmBREPropertyImpl::~frmBREPropertyImpl() {
    CTrace::Debug("Destroy instance of frmBREPropertyImpl");
    // The tree's items must not outlive the source they came from.
    ui->BDAPTreeView->setTreeSource(nullptr);
}

// Fetched through the holder on each call rather than kept in a member.
krnTEPropertyEngine* frmBREPropertyImpl::engine() const {
    return getguiTEPropertyEngine()->getkrnTEPropertyEngine();
}

// Any other bcpException is shown and swallowed, so the caller goes on with the next filler;
// exceptions of other types pass through untouched.
void frmBREPropertyImpl::guardedEntryRead(const std::function<void()>& aWork) {
    try {
        aWork();
    } catch (const bcpException& e) {
        if (e.getCode() == BFS::NO_RIGHTS)
            throw;
        ProcessException(e);
    }
}

// The same five class names key both the tree's icons and the source's class filters, so each
// class a filter admits also has a picture.
void frmBREPropertyImpl::prepareTreeView() {
    vkBDAPTreeView* view = ui->BDAPTreeView;
    view->setColumnCount(1);
    view->setHeaderLabels({tvcTr("eVantry")});
    // One column that spans the view, whatever the length of the names in it.
    view->header()->setStretchLastSection(true);
    view->setHeaderHidden(true);
    view->getRootItem()->setText(0, tvcTr("eVantry"));
    view->getRootItem()->setIcon(0, tvcPropertyPictures::treeRoot());
    for (const char* className : kTrusteeClasses)
        view->associateIcon(QString::fromLatin1(className), tvcPropertyPictures::objectClass(className));
    view->setTreeSource(&m_TreeSource);
    for (const char* className : kTrusteeClasses)
        m_TreeSource.addClassFilter(QString::fromLatin1(className));
}

// Puts the form back to a blank state: undefined texts, all seventeen attribute boxes unchecked,
// the eight effective-right labels greyed, and the file and folder pages out of the tabs. The
// other three pages stay as they are.
void frmBREPropertyImpl::ResetGUIForm() {
    TVC_TRACE_METHOD();
    ui->TextLabel_OwnerValue_File->setText(tvcTr("[UNDEFINED]"));
    ui->TextLabel_OwnerValue_Folder->setText(tvcTr("[UNDEFINED]"));
    removeFolderPage();
    removeFilePage();
    setWindowTitle(tvcTr("[UNDEFINED] Properties"));
    ui->TextLabel_NameSpaceValue_File->setText(tvcTr("UNDEFINED"));
    ui->TextLabel_NameSpaceValue_Folder->setText(tvcTr("UNDEFINED"));
    for (QLabel* value :
         {ui->TextLabel_SizeValue_File, ui->TextLabel_SizeOnDiskValue_File, ui->TextLabel_CreatedValue_File,
          ui->TextLabel_ModifiedValue_File, ui->TextLabel_AccessedValue_File, ui->TextLabel_ArchivedValue_File,
          ui->TextLabel_CreatedValue_Folder, ui->TextLabel_UpdatedValue_Folder, ui->TextLabel_ArchivedValue_Folder})
        value->setText(tvcTr("[UNDEFINED]"));
    for (QCheckBox* box : fileBoxes() + folderBoxes())
        box->setChecked(false);
    for (QLabel* right :
         {ui->TextLabel_ER_Read_Rights, ui->TextLabel_ER_Write_Rights, ui->TextLabel_ER_Erase_Rights,
          ui->TextLabel_ER_Create_Rights, ui->TextLabel_ER_Modify_Rights, ui->TextLabel_ER_FileScan_Rights,
          ui->TextLabel_ER_AccessControl_Rights, ui->TextLabel_ER_Supervisor_Rights})
        right->setEnabled(false);
}

// After clear, the root's text and icon are set again, and the source is aimed at the tree name of
// the engine's current connection.
void frmBREPropertyImpl::resetTreeView() {
    TVC_TRACE_METHOD();
    vkBDAPTreeView* view = ui->BDAPTreeView;
    view->clear();
    view->setHeaderHidden(true);
    view->getRootItem()->setText(0, tvcTr("eVantry"));
    view->getRootItem()->setIcon(0, tvcPropertyPictures::treeRoot());
    m_TreeSource.setTreeName(engine()->getConnection()->getTree());
}

// --- Change flags ---

void frmBREPropertyImpl::setTrusteesChanged(bool aChanged) {
    // Returning on an unchanged value spares the Apply button an update; for example, setting
    // false while the flag is already false does nothing.
    if (m_TrusteesChanged == aChanged)
        return;
    m_TrusteesChanged = aChanged;
    updateApplyButton();
}

void frmBREPropertyImpl::setFileAttributesChanged(bool aChanged) {
    if (m_FileAttributesChanged == aChanged)
        return;
    m_FileAttributesChanged = aChanged;
    updateApplyButton();
}

void frmBREPropertyImpl::setFolderAttributesChanged(bool aChanged) {
    if (m_FolderAttributesChanged == aChanged)
        return;
    m_FolderAttributesChanged = aChanged;
    updateApplyButton();
}

// Apply is enabled while at least one of the three flags is set.
void frmBREPropertyImpl::updateApplyButton() {
    // Apply greys itself once it has stored the changes: the focus goes to the page tabs, not on
    // to a box or button of the page that the next Space would toggle or press.
    vkSetButtonEnabled(*ui->PushButton_Apply, m_TrusteesChanged || m_FileAttributesChanged || m_FolderAttributesChanged,
                       *ui->TabWidget_Main);
}

// --- Pages ---

bool frmBREPropertyImpl::noPageLeft() const {
    // True only when all five entries of m_PageShown are false.
    for (bool shown : m_PageShown)
        if (shown)
            return false;
    return true;
}

// Indexed by the Page enum; a null slot means the form had fewer tabs than PageCount when the
// constructor read them.
QWidget* frmBREPropertyImpl::page(int aPage) const {
    QWidget* result = m_Pages[aPage];
    if (result == nullptr)
        TVC_THROW("Assertion: result != __null", bcpException::AssertionCode);
    return result;
}

// The tab is looked up by its widget rather than by its Page number, because inserting at the
// front shifts positions; removing a page that is not shown does nothing.
void frmBREPropertyImpl::removePage(int aPage) {
    if (!m_PageShown[aPage])
        return;
    QWidget* widget = page(aPage);
    ui->TabWidget_Main->removeTab(ui->TabWidget_Main->indexOf(widget));
    m_PageShown[aPage] = false;
}

// Every page goes in at position 0, so the page inserted last is leftmost: the folder, file and
// rights inserts of a refresh give Rights, File, Folder from left to right. Titles are marked with
// N_ for the catalogue and translated at insert time, so the array must keep the enum's order.
void frmBREPropertyImpl::insertPage(int aPage) {
    if (m_PageShown[aPage])
        return;
    static const char* const titles[PageCount] = {N_("Volume Statistics"), N_("Volume Information"),
                                                  N_("File Information"), N_("Folder Information"),
                                                  N_("Tarvex Rights")};
    ui->TabWidget_Main->insertTab(0, page(aPage), tvcTr(titles[aPage]));
    ui->TabWidget_Main->setCurrentIndex(0);
    m_PageShown[aPage] = true;
}

void frmBREPropertyImpl::removeFolderPage() {
    removePage(FolderPage);
}
void frmBREPropertyImpl::removeFilePage() {
    removePage(FilePage);
}
void frmBREPropertyImpl::removeRightsPage() {
    removePage(RightsPage);
}
void frmBREPropertyImpl::removeVolumeInformationPage() {
    removePage(VolumeInformationPage);
}
void frmBREPropertyImpl::removeVolumeStatisticsPage() {
    removePage(VolumeStatisticsPage);
}
void frmBREPropertyImpl::insertFolderPage() {
    insertPage(FolderPage);
}
void frmBREPropertyImpl::insertFilePage() {
    insertPage(FilePage);
}
void frmBREPropertyImpl::insertRightsPage() {
    insertPage(RightsPage);
}
void frmBREPropertyImpl::insertVolumeInformationPage() {
    insertPage(VolumeInformationPage);
}
void frmBREPropertyImpl::insertVolumeStatisticsPage() {
    insertPage(VolumeStatisticsPage);
}
// The getters return the widget whether or not its tab is shown.
QWidget* frmBREPropertyImpl::getFolderPage() const {
    return page(FolderPage);
}
QWidget* frmBREPropertyImpl::getFilePage() const {
    return page(FilePage);
}
QWidget* frmBREPropertyImpl::getRightsPage() const {
    return page(RightsPage);
}
QWidget* frmBREPropertyImpl::getVolumeInformationPage() const {
    return page(VolumeInformationPage);
}
QWidget* frmBREPropertyImpl::getVolumeStatisticsPage() const {
    return page(VolumeStatisticsPage);
}

// The same nine boxes, in the same order, as the rows of kFileBoxes.
QList<QCheckBox*> frmBREPropertyImpl::fileBoxes() const {
    return {ui->CheckBox_ReadOnly_File,      ui->CheckBox_Archive_File,       ui->CheckBox_Hidden_File,
            ui->CheckBox_Sharable_File,      ui->CheckBox_Transactional_File, ui->CheckBox_PurgeImmediate_File,
            ui->CheckBox_RenameInhibit_File, ui->CheckBox_DeleteInhibit_File, ui->CheckBox_CopyInhibit_File};
}

QList<QCheckBox*> frmBREPropertyImpl::folderBoxes() const {
    return {
        ui->CheckBox_ReadOnly_Folder,       ui->CheckBox_DontCompress_Folder, ui->CheckBox_ImmediateCompression_Folder,
        ui->CheckBox_PurgeImmediate_Folder, ui->CheckBox_Archive_Folder,      ui->CheckBox_Hidden_Folder,
        ui->CheckBox_RenameInhibit_Folder,  ui->CheckBox_DeleteInhibit_Folder};
}

// Acts on the boxes of both pages at once, whichever page is shown, including inhibit boxes that
// the read-only lock disabled.
void frmBREPropertyImpl::enableAttributeBoxes(bool anEnabled) {
    for (QCheckBox* box : folderBoxes() + fileBoxes())
        box->setEnabled(anEnabled);
}

// --- Refresh ---

void frmBREPropertyImpl::refreshPropertyForm() {
    TVC_TRACE_METHOD();
    // The flags are cleared before the pages are filled with server values; each real change
    // updates the Apply button.
    setTrusteesChanged(false);
    setFileAttributesChanged(false);
    setFolderAttributesChanged(false);
    krnTEPropertyEngine* krn = engine();
    ui->CheckBox_CombineMultipleTrustees->setEnabled(krn->getCombMultTrusttesStatus());

    // Rights-only mode keeps at most the rights page and reads only the trustees: no entry
    // information, effective rights or volume data.
    if (m_RightsOnly) {
        removeFolderPage();
        removeFilePage();
        removeVolumeInformationPage();
        removeVolumeStatisticsPage();
        if (krn->hasAccessControlRight())
            ui->BDAPTreeView->setEnabled(true);
        insertRightsPage();
        reinitTrustees();
        setWindowTitle(tvcTr("Tarvex Services"));
        if (!krn->hasAccessControlRight()) {
            ui->PushButton_Add->setEnabled(false);
            ui->PushButton_Remove->setEnabled(false);
            ui->BDAPTreeView->setEnabled(false);
        }
    } else {
        // Controls are enabled here, before the fillers run, and greyed again after them by the
        // matching tests below, so each right is asked for twice.
        if (krn->hasModifyRight())
            enableAttributeBoxes(true);
        if (krn->hasAccessControlRight())
            ui->BDAPTreeView->setEnabled(true);
        if (krn->hasSupervisorRight())
            ui->PushButton_SpaceRestrictions->setEnabled(true);

        // The pages follow the kind of entry, chosen before anything is read: a read that
        // fails leaves no page of the other kind behind.
        const bool volume = krn->isVolumeRoot();
        // For example, a volume root yields Volume Statistics, then Volume Information. Any other
        // entry yields Rights, File and Folder, until reinitEntryInfo keeps only the file page or
        // only the folder page.
        if (volume) {
            removeFolderPage();
            removeFilePage();
            removeRightsPage();
            insertVolumeInformationPage();
            insertVolumeStatisticsPage();
        } else {
            removeVolumeInformationPage();
            removeVolumeStatisticsPage();
            insertFolderPage();
            insertFilePage();
            insertRightsPage();
        }

        // reinitEntryInfo runs first because it stores m_EntryInfo and m_IsDirectory, which
        // reinitSpaceRestriction and the attribute getters read.
        reinitEntryInfo();
        reinitEffectiveRights();
        reinitTrustees();
        updateApplyButton();
        reinitSpaceRestriction();
        // A file or folder shows nothing of its volume, so nothing of it is read.
        if (volume) {
            reinitVolumeStats();
            reinitVolumeInformation();
            reinitNamespaces();
        }

        if (!krn->hasModifyRight())
            enableAttributeBoxes(false);
        if (!krn->hasAccessControlRight()) {
            ui->PushButton_Add->setEnabled(false);
            ui->PushButton_Remove->setEnabled(false);
            ui->BDAPTreeView->setEnabled(false);
        }
        if (!krn->hasSupervisorRight())
            ui->PushButton_SpaceRestrictions->setEnabled(false);
    }

    // The administrator's page switches are read afresh for every refresh.
    krnOptionsEngine options;
    // The options only remove pages, and they act after either branch. For example, rights-only
    // mode with the rights page switched off leaves no page, and the placeholder is shown at the
    // next show or Apply.
    const optBREProperties pages = options.getBREPropertiesOptions();
    if (!pages.getFileFolderInformation()) {
        removeFolderPage();
        removeFilePage();
    }
    if (!pages.getTarvexRights())
        removeRightsPage();
    if (!pages.getVolumeInformation())
        removeVolumeInformationPage();
    if (!pages.getVolumeStatistics())
        removeVolumeStatisticsPage();
}

void frmBREPropertyImpl::reinitNamespaces() {
    TVC_TRACE_METHOD();
    // A failed read leaves the label as it was.
    Guarded([this] { setNamespaces(engine()->getNamespaceList()); });
}

// Two name spaces give their asString texts joined as "A, B"; an empty list leaves the label
// empty.
void frmBREPropertyImpl::setNamespaces(const std::list<absNameSpace>& aNamespaces) {
    QStringList names;
    for (const absNameSpace& nameSpace : aNamespaces)
        names << QString::fromStdString(nameSpace.asString());
    ui->TextLabel_VolumeInfo_VolumeNS->setText(names.join(QStringLiteral(", ")));
}

// --- Apply, OK, showing ---

bool frmBREPropertyImpl::storeChanges() {
    // Each store stands on its own: a refused trustee list keeps no attribute
    // change from being stored, and what failed stays marked as changed.
    bool stored = true;
    // aClear is a member-function pointer to the flag's setter. It runs only after aWork returns,
    // so a failed store leaves its flag, and with it the Apply button, on.
    auto store = [this, &stored](bool aChanged, void (frmBREPropertyImpl::*aClear)(bool), auto&& aWork) {
        if (!aChanged)
            return;
        try {
            aWork();
            (this->*aClear)(false);
        } catch (const bcpException& e) {
            stored = false;
            ProcessException(e);
        }
    };
    // Stores run in this order: trustees, then folder attributes, then file attributes. Each is
    // skipped when its flag is off.
    store(isTrusteesChanged(), &frmBREPropertyImpl::setTrusteesChanged, [this] {
        engine()->setLocalTrustees(ui->TrusteeListView->getTrusteeEntries(),
                                   ui->CheckBox_CombineMultipleTrustees->isChecked());
    });
    store(isFolderAttributesChanged(), &frmBREPropertyImpl::setFolderAttributesChanged,
          [this] { engine()->setAttributes(getFolderAttributes()); });
    store(isFileAttributesChanged(), &frmBREPropertyImpl::setFileAttributesChanged,
          [this] { engine()->setAttributes(getFileAttributes()); });
    return stored;
}

void frmBREPropertyImpl::onPushButton_Apply_Clicked() {
    TVC_TRACE_METHOD();
    // Kept in a member so that OK, which calls this slot, can tell whether to close.
    m_LastStoreFailed = !storeChanges();
    // After a failed store the pages keep the user's edits for another try;
    // reading the server's values now would throw them away.
    if (m_LastStoreFailed)
        return;
    // What the server holds now replaces the pages.
    Guarded([this] {
        // refreshPropertyForm's inserts make the first tab current, so the user's tab index is put
        // back afterwards.
        const int current = ui->TabWidget_Main->currentIndex();
        refreshPropertyForm();
        if (!noPageLeft())
            ui->TabWidget_Main->setCurrentIndex(current);
        else
            showPlaceholder();
    });
}

void frmBREPropertyImpl::onPushButton_OK_Clicked() {
    TVC_TRACE_METHOD();
    onPushButton_Apply_Clicked();
    // After a failed store the dialog stays open with the edits that did not take.
    if (!m_LastStoreFailed)
        close();
}

// Declared const, yet it creates the window through the mutable member; the dialog's unique_ptr
// owns the window and destroys it with the dialog.
frmPropertiesEmptyImpl* frmBREPropertyImpl::placeholder() const {
    // Most entries never need it: it is made the first time it is asked for.
    if (!m_Placeholder)
        m_Placeholder = std::make_unique<frmPropertiesEmptyImpl>();
    return m_Placeholder.get();
}

// The dialog is hidden through the base class directly, bypassing this class's setVisible. The
// placeholder's mode and path follow the engine's current entry.
void frmBREPropertyImpl::showPlaceholder() {
    frmPropertiesEmptyImpl* const window = placeholder();
    window->hide();
    frmBREProperty::setVisible(false);
    const std::string entryPath = engine()->getEntryPath();
    if (engine()->isVolumeRoot())
        window->setVolumeMode(entryPath);
    else
        window->setEntryMode(entryPath);
    window->show();
}

// Hiding, and showing while a page is left, go to QDialog unchanged.
void frmBREPropertyImpl::setVisible(bool visible) {
    if (visible && noPageLeft()) {
        showPlaceholder();
        return;
    }
    frmBREProperty::setVisible(visible);
}
