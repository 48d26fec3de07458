// The file and folder pages of the property dialog: entry information,
// attribute boxes with their masks, the directory space restriction, and the
// dialog's text formatters.
#include "frmBREPropertyImpl.h"

#include "absDate.h"
#include "absSpaceRestriction.h"
#include "absTime.h"
#include "guiTEPropertyEngine.h"
#include "krnTEPropertyEngine.h"
#include "tvcDirectory.h"
#include "tvcTr.h"
#include "ui_frmBREProperty.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One attribute box of a page and the bit it stands for, in the order masks are built and shown.
struct AttributeBox {
    // A pointer to the box's member in the generated Ui class; it is applied to ui to reach the
    // widget.
    QCheckBox* Ui::frmBREProperty::*box;
    // The mask bit that the getters write from this box.
    std::uint32_t bit;
    // The tvcAttributes test that decides the box's checked state when a mask is shown.
    bool (BFS::tvcAttributes::*test)() const;
};

// Eight folder rows, whose order must match folderBoxes(). A box without a row here is neither
// shown from the mask nor written to it.
const AttributeBox kFolderBoxes[] = {
    {&Ui::frmBREProperty::CheckBox_ReadOnly_Folder, 0x00000001, &BFS::tvcAttributes::isReadOnlyAttribute},
    {&Ui::frmBREProperty::CheckBox_DontCompress_Folder, 0x08000000, &BFS::tvcAttributes::isDontCompressAttribute},
    {&Ui::frmBREProperty::CheckBox_ImmediateCompression_Folder, 0x02000000,
     &BFS::tvcAttributes::isImmediateCompressAttribute},
    {&Ui::frmBREProperty::CheckBox_PurgeImmediate_Folder, 0x00010000, &BFS::tvcAttributes::isImmediatePurgeAttribute},
    {&Ui::frmBREProperty::CheckBox_Archive_Folder, 0x00000020, &BFS::tvcAttributes::isNeedsArchivedAttribute},
    {&Ui::frmBREProperty::CheckBox_Hidden_Folder, 0x00000002, &BFS::tvcAttributes::isHiddenAttribute},
    {&Ui::frmBREProperty::CheckBox_RenameInhibit_Folder, 0x00020000, &BFS::tvcAttributes::isRenameInhibitAttribute},
    {&Ui::frmBREProperty::CheckBox_DeleteInhibit_Folder, 0x00040000, &BFS::tvcAttributes::isDeleteInhibitAttribute},
};

// Nine file rows, in fileBoxes() order. The file page has Sharable, Transactional and Copy
// Inhibit, and the folder page has the two compression boxes in their place.
const AttributeBox kFileBoxes[] = {
    {&Ui::frmBREProperty::CheckBox_ReadOnly_File, 0x00000001, &BFS::tvcAttributes::isReadOnlyAttribute},
    {&Ui::frmBREProperty::CheckBox_Archive_File, 0x00000020, &BFS::tvcAttributes::isNeedsArchivedAttribute},
    {&Ui::frmBREProperty::CheckBox_Hidden_File, 0x00000002, &BFS::tvcAttributes::isHiddenAttribute},
    {&Ui::frmBREProperty::CheckBox_Sharable_File, 0x00000080, &BFS::tvcAttributes::isShareableAttribute},
    {&Ui::frmBREProperty::CheckBox_Transactional_File, 0x00001000, &BFS::tvcAttributes::isTransactionalAttribute},
    {&Ui::frmBREProperty::CheckBox_PurgeImmediate_File, 0x00010000, &BFS::tvcAttributes::isImmediatePurgeAttribute},
    {&Ui::frmBREProperty::CheckBox_RenameInhibit_File, 0x00020000, &BFS::tvcAttributes::isRenameInhibitAttribute},
    {&Ui::frmBREProperty::CheckBox_DeleteInhibit_File, 0x00040000, &BFS::tvcAttributes::isDeleteInhibitAttribute},
    {&Ui::frmBREProperty::CheckBox_CopyInhibit_File, 0x00080000, &BFS::tvcAttributes::isCopyInhibitAttribute},
};

// The conversions of a printf format ("%'.1f" ...), so a translation can be checked against its key.
std::vector<char> conversions(const char* format) {
    // For example, "%'.1f %s (%s bytes)" gives f, s, s. Flags, width and precision are skipped,
    // and a '%' at the very end adds nothing.
    std::vector<char> result;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        while (*p != '\0' && std::string("'-+ #0123456789.").find(*p) != std::string::npos)
            ++p;
        if (*p == '\0')
            break;
        // A "%%" adds '%' on both sides of the comparison, so a literal percent sign still
        // matches.
        result.push_back(*p);
    }
    return result;
}

// The translated format, or the key itself when the translation asks for other arguments.
std::string checkedFormat(const char* key) {
    std::string translated = tvcTrUtf8(key);
    // Comparing the conversion letters keeps snprintf to exactly the double and the two strings
    // that formatScaled passes. For example, a translation reading "%s %.1f" is rejected, and the
    // untranslated key is used.
    if (conversions(translated.c_str()) != conversions(key))
        return key;
    return translated;
}

// A size as "<value> <unit> (<grouped count> <what>)", formatted by the C library in a 128-byte buffer.
QString formatScaled(const char* key, float value, const char* unit, const QString& grouped) {
    char buffer[128] = {};
    const std::string format = checkedFormat(key);
    // The unit is translated on its own, so "GB" can change apart from the format.
    const std::string unitText = tvcTrUtf8(unit);
    const std::string count = grouped.toStdString();
    // A text that would not fit is cut at the buffer's end.
    std::snprintf(buffer, sizeof(buffer), format.c_str(), static_cast<double>(value), unitText.c_str(), count.c_str());
    return QString::fromUtf8(buffer);
}

} // namespace

// --- Entry information ---

void frmBREPropertyImpl::reinitEntryInfo() {
    TVC_TRACE_METHOD();
    // Through guardedEntryRead, a refusal for missing rights reaches refreshPropertyForm's caller.
    // Other read failures leave the previous entry info and pages as they were.
    guardedEntryRead([this] { setEntryInfo(engine()->getEntryInfo()); });
}

// The current tab index is saved first, because removing and re-inserting the file or folder page
// moves the tabs and makes index 0 current.
void frmBREPropertyImpl::setEntryInfo(const BFS::tvcNSEntryInfo& anInfo) {
    TVC_TRACE_METHOD();
    m_EntryInfo = anInfo;
    krnTEPropertyEngine* krn = engine();
    // The root of a volume has the volume's pages in place of a folder's.
    const bool entryPages = !krn->isVolumeRoot();
    const int current = ui->TabWidget_Main->currentIndex();
    removeFilePage();
    removeFolderPage();

    QString caption = QString::fromStdString(m_EntryInfo.getEntryName());
    // With combined trustees the title gets ",..." after the name, for example "Name,...
    // Properties".
    if (krn->getCombMultTrusttesStatus())
        caption += QStringLiteral(",...");
    setWindowTitle(caption + tvcTr(" Properties"));

    const QString name = QString::fromStdString(m_EntryInfo.getEntryName());
    const absTime noTime;
    // isFile and isDirectory are tested separately, and the branch that runs decides
    // m_IsDirectory, which reinitSpaceRestriction reads next. If neither holds, m_IsDirectory
    // keeps its last value and no entry page is inserted.
    if (m_EntryInfo.isFile()) {
        m_IsDirectory = false;
        if (entryPages)
            insertFilePage();
        ui->TextLabel_OwnerValue_File->setText(
            QString::fromStdString(krn->getNameByID(static_cast<int>(m_EntryInfo.getCreatorID()))));
        ui->TextLabel_SelectedFile_Value->setText(name);
        ui->TextLabel_NameSpaceValue_File->setText(QString::fromStdString(m_EntryInfo.getNSCreatorAsString()));
        ui->TextLabel_SizeValue_File->setText(formatBytes(m_EntryInfo.getDataStreamSize()));
        ui->TextLabel_SizeOnDiskValue_File->setText(formatBytes(m_EntryInfo.getSpaceAllocated()));
        ui->TextLabel_CreatedValue_File->setText(
            formatDateTime(&m_EntryInfo.getCreationDate(), &m_EntryInfo.getCreationTime()));
        ui->TextLabel_ModifiedValue_File->setText(
            formatDateTime(&m_EntryInfo.getModifyDate(), &m_EntryInfo.getModifyTime()));
        // The last access date is paired with a default-constructed absTime rather than with a
        // time from the entry.
        ui->TextLabel_AccessedValue_File->setText(formatDateTime(&m_EntryInfo.getLastAccessDate(), &noTime));
        ui->TextLabel_ArchivedValue_File->setText(
            m_EntryInfo.isArchived() ? formatDateTime(&m_EntryInfo.getArchiveDate(), &m_EntryInfo.getArchiveTime())
                                     : tvcTr("Never Archived"));
        // Reads the entry's mask into the boxes; setChecked emits no clicked signal, so the file
        // flag stays clear.
        setFileAttributes(m_EntryInfo.getAttributes().getData());
    }
    if (m_EntryInfo.isDirectory()) {
        m_IsDirectory = true;
        if (entryPages)
            insertFolderPage();
        ui->TextLabel_OwnerValue_Folder->setText(
            QString::fromStdString(krn->getNameByID(static_cast<int>(m_EntryInfo.getCreatorID()))));
        ui->TextLabel_SelectedDirectory_Value->setText(name);
        ui->TextLabel_NameSpaceValue_Folder->setText(QString::fromStdString(m_EntryInfo.getNSCreatorAsString()));
        for (QLabel* value :
             {ui->TextLabel_CreatedValue_Folder, ui->TextLabel_UpdatedValue_Folder, ui->TextLabel_ArchivedValue_Folder})
            value->setText(tvcTr("[UNDEFINED]"));
        ui->TextLabel_CreatedValue_Folder->setText(
            formatDateTime(&m_EntryInfo.getCreationDate(), &m_EntryInfo.getCreationTime()));
        ui->TextLabel_UpdatedValue_Folder->setText(
            formatDateTime(&m_EntryInfo.getModifyDate(), &m_EntryInfo.getModifyTime()));
        ui->TextLabel_ArchivedValue_Folder->setText(
            m_EntryInfo.isArchived() ? formatDateTime(&m_EntryInfo.getArchiveDate(), &m_EntryInfo.getArchiveTime())
                                     : tvcTr("Never Archived"));
        setFolderAttributes(m_EntryInfo.getAttributes().getData());
    }
    ui->TabWidget_Main->setCurrentIndex(current);
}

// --- Attribute masks ---

void frmBREPropertyImpl::setFolderAttributes(std::uint32_t aMask) {
    // The mask is wrapped in a tvcAttributes so that each row's test method can read its bit.
    BFS::tvcAttributes attributes;
    attributes.setData(aMask);
    for (const AttributeBox& row : kFolderBoxes)
        (ui.get()->*row.box)->setChecked((attributes.*row.test)());
}

void frmBREPropertyImpl::setFileAttributes(std::uint32_t aMask) {
    BFS::tvcAttributes attributes;
    attributes.setData(aMask);
    for (const AttributeBox& row : kFileBoxes)
        (ui.get()->*row.box)->setChecked((attributes.*row.test)());
}

std::uint32_t frmBREPropertyImpl::getFolderAttributes() const {
    // Starts from the mask last read from the server, so setEntryInfo must have run first; a
    // partially checked box counts as set. For example, a server mask of 0x00000021 with Read Only
    // cleared by the user becomes 0x00000020: the Read Only row clears 0x1, and the checked
    // Archive row keeps 0x20.
    BFS::tvcAttributes attributes(m_EntryInfo.getAttributes().getData());
    for (const AttributeBox& row : kFolderBoxes)
        attributes.setAttribute(row.bit, (ui.get()->*row.box)->checkState() != Qt::Unchecked);
    return attributes.getData();
}

std::uint32_t frmBREPropertyImpl::getFileAttributes() const {
    // Built the same way as the folder mask, over the nine file rows.
    BFS::tvcAttributes attributes(m_EntryInfo.getAttributes().getData());
    for (const AttributeBox& row : kFileBoxes)
        attributes.setAttribute(row.bit, (ui.get()->*row.box)->checkState() != Qt::Unchecked);
    return attributes.getData();
}

void frmBREPropertyImpl::applyReadOnlyLock(QCheckBox* aReadOnly, QCheckBox* aRenameInhibit, QCheckBox* aDeleteInhibit) {
    // A partially checked box counts as checked, as in the getters.
    if (aReadOnly->checkState() != Qt::Unchecked) {
        aRenameInhibit->setChecked(true);
        aDeleteInhibit->setChecked(true);
        aRenameInhibit->setEnabled(false);
        aDeleteInhibit->setEnabled(false);
    } else if (!aDeleteInhibit->isEnabled() && !aRenameInhibit->isEnabled()) {
        aRenameInhibit->setChecked(false);
        aDeleteInhibit->setChecked(false);
        aRenameInhibit->setEnabled(true);
        aDeleteInhibit->setEnabled(true);
    }
}

void frmBREPropertyImpl::onFileAttributesChanged() {
    TVC_TRACE_METHOD();
    // The lock runs before the flag is set. Its setChecked calls do not emit clicked, so this slot
    // is not entered again.
    applyReadOnlyLock(ui->CheckBox_ReadOnly_File, ui->CheckBox_RenameInhibit_File, ui->CheckBox_DeleteInhibit_File);
    setFileAttributesChanged(true);
}

void frmBREPropertyImpl::onFolderAttributesChanged() {
    TVC_TRACE_METHOD();
    applyReadOnlyLock(ui->CheckBox_ReadOnly_Folder, ui->CheckBox_RenameInhibit_Folder,
                      ui->CheckBox_DeleteInhibit_Folder);
    setFolderAttributesChanged(true);
}

void frmBREPropertyImpl::Check_Box_ReadOnly_File_stateChanged(int aState) {
    CTrace::Debug("frmBREPropertyImpl::Check_Box_ReadOnly_File_stateChanged(%d)", aState);
    // Returns on Qt::PartiallyChecked, the one tri-state value between the two.
    if (aState != Qt::Unchecked && aState != Qt::Checked)
        return;
    const bool on = aState == Qt::Checked;
    // Unlike applyReadOnlyLock, unchecking here frees and clears both boxes whatever their state.
    for (QCheckBox* box : {ui->CheckBox_RenameInhibit_File, ui->CheckBox_DeleteInhibit_File}) {
        box->setChecked(on);
        box->setEnabled(!on);
    }
}

void frmBREPropertyImpl::Check_Box_ReadOnly_Folder_stateChanged(int aState) {
    CTrace::Debug("frmBREPropertyImpl::Check_Box_ReadOnly_Folder_stateChanged(%d)", aState);
    if (aState != Qt::Unchecked && aState != Qt::Checked)
        return;
    const bool on = aState == Qt::Checked;
    for (QCheckBox* box : {ui->CheckBox_RenameInhibit_Folder, ui->CheckBox_DeleteInhibit_Folder}) {
        box->setChecked(on);
        box->setEnabled(!on);
    }
}

// --- Directory space restriction ---

void frmBREPropertyImpl::reinitSpaceRestriction() {
    TVC_TRACE_METHOD();
    // m_IsDirectory comes from the last setEntryInfo, so a file reads nothing; before any entry
    // has been read the flag is true.
    if (!isDirectory())
        return;
    absSpaceRestriction restriction;
    try {
        // The local object is filled through the reference, so a failure partway can leave some of
        // its fields set.
        engine()->obtainSpaceRestriction(restriction);
        const absSpaceRestriction shown(restriction);
        setSpaceRestriction(&shown);
    } catch (const BFS::tvcDirectory::Exception& e) {
        // What was read before the failure is still worth showing.
        const absSpaceRestriction shown(restriction);
        Guarded([&] { setSpaceRestriction(&shown); });
        ProcessException(e);
    } catch (const bcpException& e) {
        // Any other bcpException is reported without touching the labels.
        ProcessException(e);
    }
}

void frmBREPropertyImpl::setSpaceRestriction(const absSpaceRestriction* aRestriction) {
    TVC_TRACE_METHOD();
    ui->TextLabel_SpaceRestriction->hide();
    // There are three cases: unlimited, full restriction, or the limit in kilobytes. For example,
    // a getMaxInKb of 2048 gives "2.0 MB (2 048 KB)".
    if (aRestriction->isUnlimited()) {
        CTrace::Debug("1");
        ui->TextLabel_SpaceRestriction->setText(tvcTr("Unlimited"));
    } else if (aRestriction->isFullyLimited()) {
        CTrace::Debug("2");
        ui->TextLabel_SpaceRestriction->setText(tvcTr("Full restriction"));
    } else {
        const QString limit = formatKiloBytes(aRestriction->getMaxInKb());
        CTrace::Debug("%s", limit.toUtf8().constData());
        ui->TextLabel_SpaceRestriction->setText(limit);
    }
    ui->TextLabel_SpaceRestriction->show();

    ui->TextLabel_AvailableSpace->hide();
    // The current value is formatted in every case, including unlimited.
    const QString available = formatKiloBytes(aRestriction->getCurrInKb());
    ui->TextLabel_AvailableSpace->setText(available);
    CTrace::Debug("%s", available.toUtf8().constData());
    ui->TextLabel_AvailableSpace->show();
}

// --- Formatters ---

QString frmBREPropertyImpl::formatDateTime(const absDate* aDate, const absTime* aTime) {
    // The QDateTime is in local time; QLocale::system() formats it in the short form set by the
    // user's system settings.
    const QDateTime dateTime(QDate(aDate->getYear(), aDate->getMonth(), aDate->getDay()),
                             QTime(aTime->getHours(), aTime->getMinutes(), aTime->getSeconds(), 0));
    return QLocale::system().toString(dateTime, QLocale::ShortFormat);
}

QString frmBREPropertyImpl::formatNumber(double aValue) {
    // Wide enough for every finite double written out in full.
    char buffer[512] = {};
    // "%.0f" rounds to a whole number with no grouping of its own; for example, 90976.6 gives
    // "90977".
    std::snprintf(buffer, sizeof(buffer), "%.0f", aValue);
    std::string text(buffer);
    // The sign stands outside the groups: -123456 reads "-123 456".
    const std::size_t signLength = (!text.empty() && text[0] == '-') ? 1 : 0;
    std::string digits = text.substr(signLength);
    // Blanks go in from the right after every third digit. "1234567" gets one at position 4, then
    // one at 1, giving "1 234 567"; three digits or fewer get none.
    for (int position = static_cast<int>(digits.size()) - 3; position > 0; position -= 3)
        digits.insert(static_cast<std::size_t>(position), 1, ' ');
    return QString::fromStdString(text.substr(0, signLength) + digits);
}

QString frmBREPropertyImpl::formatBytes(std::uint64_t aBytes) {
    const QString grouped = formatNumber(static_cast<double>(aBytes));
    // The thresholds are 2^30 and 2^20 bytes. Below 2^20 the value is shown in KB, so 500 bytes
    // read "0.5 KB (500 bytes)".
    if (aBytes >= 1073741824u)
        return formatScaled(N_("%'.1f %s (%s bytes)"), static_cast<float>(aBytes / 1073741824.0), N_("GB"), grouped);
    if (aBytes >= 1048576u)
        return formatScaled(N_("%'.1f %s (%s bytes)"), static_cast<float>(aBytes / 1048576.0), N_("MB"), grouped);
    return formatScaled(N_("%'.1f %s (%s bytes)"), static_cast<float>(aBytes / 1024.0), N_("KB"), grouped);
}

QString frmBREPropertyImpl::formatKiloBytes(double aKiloBytes) {
    const QString grouped = formatNumber(aKiloBytes);
    // For example, 3073260 KB is at least 1048576, so it is divided to 2.93 and shown as "2.9 GB
    // (3 073 260 KB)"; below 1024 the figure stays in KB.
    if (aKiloBytes >= 1048576.0)
        return formatScaled(N_("%'.1f %s (%s KB)"), static_cast<float>(aKiloBytes / 1048576.0), N_("GB"), grouped);
    if (aKiloBytes >= 1024.0)
        return formatScaled(N_("%'.1f %s (%s KB)"), static_cast<float>(aKiloBytes / 1024.0), N_("MB"), grouped);
    return formatScaled(N_("%'.1f %s (%s KB)"), static_cast<float>(aKiloBytes), N_("KB"), grouped);
}

int frmBREPropertyImpl::percentOf(double aPart, double aWhole) {
    // Written as a negated comparison so that a NaN whole also returns 0.
    if (!(aWhole > 0.0))
        return 0;
    // Truncated, not rounded: 30 of 120 gives 25, and 2 of 3 gives 66.
    const double share = std::trunc(aPart * 100.0 / aWhole);
    // An infinite or NaN part makes the share non-finite, and 0 is returned.
    if (!std::isfinite(share))
        return 0;
    // A user over the limit, or a server that counts more free than total, fills the whole disc and no more.
    return static_cast<int>(std::clamp(share, 0.0, 100.0));
}
