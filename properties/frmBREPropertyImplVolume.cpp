// The volume pages of the property dialog: the volume's disk and directory
// usage, its information, and the logged-in user's space restriction on it,
// each with a pie chart.
#include "frmBREPropertyImpl.h"

#include "absSpaceRestriction.h"
#include "guiTEPropertyEngine.h"
#include "krnTEPropertyEngine.h"
#include "tvcDirSpaceInfo.h"
#include "tvcTr.h"
#include "ui_frmBREProperty.h"

#include <algorithm>
#include <cstdio>

namespace {

// Magenta marks free space and free directory entries, and red marks purgeable space. The disk
// chart adds only these two slices; used space gets no slice of its own.
const QColor kMagenta(255, 0, 255);
const QColor kRed(255, 0, 0);

// For example, 42 gives "42%".
QString percentText(int aPercent) {
    return QString::number(aPercent) + QLatin1Char('%');
}

// formatNumber does the number formatting, and a translated " KB" is appended.
QString kiloBytes(double aValue) {
    return frmBREPropertyImpl::formatNumber(aValue) + tvcTr(" KB");
}

} // namespace

// info is a local copy; setVolumeStats gets its address and must not keep it after returning.
void frmBREPropertyImpl::reinitVolumeStats() {
    TVC_TRACE_METHOD();
    Guarded([this] {
        const BFS::tvcDirSpaceInfo info = engine()->getVolumeStats();
        setVolumeStats(&info);
    });
}

// anInfo must not be null. Every label on the statistics page and both charts are filled in from
// it in one pass.
void frmBREPropertyImpl::setVolumeStats(const BFS::tvcDirSpaceInfo* anInfo) {
    TVC_TRACE_METHOD();
    // The volume name is shown with a colon after it, so "DATA" is shown as "DATA:".
    ui->TextLabel_VolumeName_Value_VStat_VName->setText(QString::fromStdString(anInfo->getVolumeName()) +
                                                        QLatin1Char(':'));
    ui->TextLabel_ServerName_Value_VInfo_2->setText(QString::fromStdString(engine()->getVolumeObjectName()));

    // The total space is the denominator for the three disk percentages.
    const double total = anInfo->getTotalSpace();
    ui->TextLabel_Free_Valure_VStat_Avail->setText(kiloBytes(total));
    ui->TextLabel_Free_Valure_VStat_Free->setText(kiloBytes(anInfo->getFreeSpace()));
    ui->TextLabel_Free_Valure_VStat_Purgable->setText(kiloBytes(anInfo->getPurgeableSpace()));
    ui->TextLabel_Free_Valure_VStat_Used->setText(kiloBytes(anInfo->getUsedSpace()));

    const int freePercent = percentOf(anInfo->getFreeSpace(), total);
    // The purgeable share is capped so that free plus purgeable never exceeds 100. For example,
    // free 70 and purgeable 40 gives purgeable 30 and used 0.
    const int purgeablePercent = std::min(percentOf(anInfo->getPurgeableSpace(), total), 100 - freePercent);
    // Used is what is left, so the three always add up to 100.
    const int usedPercent = 100 - freePercent - purgeablePercent;
    ui->TextLabel_History_Free->setText(percentText(freePercent));
    ui->TextLabel_History_Purgeable->setText(percentText(purgeablePercent));
    ui->TextLabel_History_Used->setText(percentText(usedPercent));
    // The chart is cleared first, so repeated calls do not pile up slices.
    ui->vkChart_DiskUsage->clearSlices();
    ui->vkChart_DiskUsage->addSlice(purgeablePercent, kRed);
    ui->vkChart_DiskUsage->addSlice(freePercent, kMagenta);
    ui->vkChart_DiskUsage->update();

    ui->TextLabel_Free_Valure_VStat_Dir_Avail->setText(formatNumber(anInfo->getTotalDirEntries()));
    ui->TextLabel_Free_Valure_VStat_Dir_Free->setText(formatNumber(anInfo->getAvailableDirEntries()));
    ui->TextLabel_Free_Valure_VStat_Dir_Used->setText(formatNumber(anInfo->getUsedDirEntries()));
    // Only the available share is computed; the used label shows what is left of 100, and the
    // chart gets only the available slice.
    const int availablePercent = percentOf(anInfo->getAvailableDirEntries(), anInfo->getTotalDirEntries());
    ui->TextLabel_DirHistory_Free->setText(percentText(availablePercent));
    ui->TextLabel_DirHistory_Used->setText(percentText(100 - availablePercent));
    ui->vkChart_DirUsage->clearSlices();
    ui->vkChart_DirUsage->addSlice(availablePercent, kMagenta);
    ui->vkChart_DirUsage->update();

    // The buffer starts zeroed, and snprintf truncates anything longer than 127 characters.
    char buffer[128] = {};
    const std::string format = tvcTrUtf8("%.0f KB");
    // A translation that asks for other arguments than the key is not used.
    const bool usable = format.find("%.0f") != std::string::npos && format.find('%') == format.rfind('%');
    std::snprintf(buffer, sizeof(buffer), usable ? format.c_str() : "%.0f KB", anInfo->getKbPerBlock());
    ui->TextLabel_VolumeInfo_BlockSize->setText(QString::fromUtf8(buffer));
}

// aRestriction must not be null. For an unlimited user the base is the volume total instead of a
// limit. Available is base minus current: a limit of 1000 KB with 250 KB in use shows 750 KB
// available.
void frmBREPropertyImpl::setUserSpaceRestriction(const absSpaceRestriction* aRestriction) {
    TVC_TRACE_METHOD();
    const double current = aRestriction->getCurrInKb();
    double base = 0.0;
    if (aRestriction->isUserUnlimited()) {
        ui->TextLabel_VolumeInfo_UserTotalSpace->setText(tvcTr("Unlimited"));
        base = aRestriction->getTotalInKb();
    } else {
        base = aRestriction->getMaxInKb();
        ui->TextLabel_VolumeInfo_UserTotalSpace->setText(kiloBytes(base));
    }
    ui->TextLabel_VolumeInfo_UserAvilSpace->setText(kiloBytes(base - current));
    ui->TextLabel_VolumeInfo_UserUsedSpace->setText(kiloBytes(current));

    // A user over the limit has used it all and has nothing available; the KB line
    // above says by how much the use exceeds the limit.
    const int usedPercent = percentOf(current, base);
    // The chart is cleared and given a single magenta slice of 100 - usedPercent.
    ui->vkChart_UserVolumeRestriction->clearSlices();
    ui->vkChart_UserVolumeRestriction->addSlice(100 - usedPercent, kMagenta);
    ui->vkChart_UserVolumeRestriction->update();
    ui->TextLabel_VInfo_UserVolumeRestriction_Persent_Used->setText(percentText(100 - usedPercent));
    ui->TextLabel_VInfo_UserVolumeRestriction_Persent_Free->setText(percentText(usedPercent));
}

// The caption is set outside Guarded, so it stays even when a read fails.
void frmBREPropertyImpl::reinitVolumeInformation() {
    TVC_TRACE_METHOD();
    // The caption names the kind of entry, whatever the reads below give.
    setWindowTitle(tvcTr("Volume Properties"));
    // The reads run in order, so a failure leaves the labels after it unchanged.
    Guarded([this] {
        krnTEPropertyEngine* krn = engine();
        ui->TextLabel_VolumeInfo_VolumeName->setText(QString::fromStdString(krn->getVolumeName()));
        ui->TextLabel_VolumeInfo_ServerName->setText(QString::fromStdString(krn->getServerName()));
        ui->TextLabel_VolumeInfo_UserName->setText(QString::fromStdString(krn->getUserName()));
        // The volume number is cast to unsigned int, so QString::number prints it as an unsigned
        // value.
        ui->TextLabel_VolumeInfo_VolumeNumber->setText(
            QString::number(static_cast<unsigned int>(krn->getVolumeNumber())));

        const absSpaceRestriction restriction = krn->getUserSpaceRestriction();
        setUserSpaceRestriction(&restriction);
    });
}
