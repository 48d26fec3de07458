// The property dialog's text formatters and the volume pages' shares and charts.
#include "absSpaceRestriction.h"
#include "frmBREPropertyImpl.h"
#include "propertyTestSupport.h"
#include "tvcDirSpaceInfo.h"
#include "vkChart.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <clocale>

namespace {

using tvctest::child;

// The C library's numbers as the examples give them: "." for the decimal point, no grouping.
class CNumericLocale {
public:
    // Saves the current numeric locale name, which setlocale with a null pointer only reports,
    // before switching to "C"; the name is copied into a std::string because the C library may
    // overwrite the returned buffer on the next setlocale call.
    CNumericLocale() : m_previous(std::setlocale(LC_NUMERIC, nullptr)) { std::setlocale(LC_NUMERIC, "C"); }
    // Restores the saved locale when the guard leaves scope, so tests that run after this one see
    // the numeric locale they started with.
    ~CNumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }

private:
    std::string m_previous;
};

// The cases show how the formatter rounds and groups. Halves go to the even neighbour: 2.5 gives 2
// and 3.5 gives 4. 999999.4 loses its fraction. A minus sign gets no blank after it. A value
// beyond 32-bit signed range still groups correctly.
TEST(PropertyFormats, formatNumberPutsABlankBeforeEveryGroupOfThreeDigits) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {1234567, "1 234 567"},
        {-1234, "-1 234"},
        {-123456, "-123 456"},
        {2.5, "2"},
        {3.5, "4"},
        {999999.4, "999 999"},
        {4294967295.0, "4 294 967 295"},
    };
    // Streaming the value into the failure message names the input that produced a wrong text.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(frmBREPropertyImpl::formatNumber(value), QString(text)) << value;
}

// The scaled figure always carries one decimal and at least the KB unit. 1023 bytes is 1023 / 1024
// ≈ 0.999 and prints as "1.0 KB". 90977 bytes is 88.84 KB and prints as "88.8 KB". The exact count
// follows in parentheses, grouped as formatNumber groups it.
TEST(PropertyFormats, formatBytesAndKiloBytesScaleToTheLargestFittingUnit) {
    // The one-decimal figure depends on the LC_NUMERIC decimal point, so the guard pins "C" for
    // the whole test.
    CNumericLocale c;
    const std::pair<std::uint32_t, const char*> bytes[] = {
        {0, "0.0 KB (0 bytes)"},
        {1023, "1.0 KB (1 023 bytes)"},
        {90977, "88.8 KB (90 977 bytes)"},
        {1048576, "1.0 MB (1 048 576 bytes)"},
        {1073741824, "1.0 GB (1 073 741 824 bytes)"},
        {4294967295u, "4.0 GB (4 294 967 295 bytes)"},
    };
    for (const auto& [value, text] : bytes)
        EXPECT_EQ(frmBREPropertyImpl::formatBytes(value), QString(text)) << value;

    // Here the input is already in kilobytes. 1023 stays below the next unit and prints as "1023.0
    // KB", without grouping in the scaled part. 1024 reaches exactly 1.0 MB. 3073260 / 1048576 ≈
    // 2.93 prints as "2.9 GB".
    const std::pair<double, const char*> kiloBytes[] = {
        {1023, "1023.0 KB (1 023 KB)"},
        {1024, "1.0 MB (1 024 KB)"},
        {1048576, "1.0 GB (1 048 576 KB)"},
        {3073260, "2.9 GB (3 073 260 KB)"},
    };
    for (const auto& [value, text] : kiloBytes)
        EXPECT_EQ(frmBREPropertyImpl::formatKiloBytes(value), QString(text)) << value;
}

// 1e200 kilobytes has far more digits than any real size, yet the text must stay within 127 UTF-8
// bytes and keep GB, the largest unit these cases reach.
TEST(PropertyFormats, anEnormousSizeIsCutToTheBufferInsteadOfOverflowingIt) {
    const QString text = frmBREPropertyImpl::formatKiloBytes(1e200);
    EXPECT_LE(text.toUtf8().size(), 127);
    EXPECT_TRUE(text.contains("GB")) << text.toStdString();
}

// Each test logs in as administrator and opens the properties of the volume root "DATA:", so the
// volume statistics and volume information pages are filled.
class VolumePagesTest : public ::testing::Test {
protected:
    tvctest::PropertyWorkstation station;
    frmBREPropertyImpl* dialog = nullptr;

    void SetUp() override {
        station.loginAdmin();
        dialog = station.open("DATA:");
    }
    // Reads the text of the dialog's QLabel with that object name.
    QString text(const char* label) { return child<QLabel>(dialog, label)->text(); }
    // Reduces each chart slice to its percent and RGB value, so whole charts, order included,
    // compare with one EXPECT_EQ.
    std::vector<std::pair<int, QRgb>> slices(const char* chart) {
        std::vector<std::pair<int, QRgb>> result;
        for (const vkChartSlice& slice : child<vkChart>(dialog, chart)->getSlices())
            result.emplace_back(slice.getPercent(), slice.getColor().rgb());
        return result;
    }
};

// The two slice colours the charts are expected to use; the used share has no slice of its own.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kMagenta = qRgb(255, 0, 255);

// Each share is truncated, not rounded, and used takes what is left of 100. With 333 of 1000 free
// and 333 purgeable, both show 33% and used shows 34%. With 9999 of 10000 entries available, free
// shows 99%. In the last case purgeable would be 70%, but only 40% is left after free's 60%, so it
// shows 40% and used 0%.
TEST_F(VolumePagesTest, diskAndDirectorySharesAreTruncatedAndUsedTakesTheRest) {
    // Space figures are doubles in kilobytes; directory entries are unsigned counts.
    struct Case {
        double total, free, purgeable, used;
        std::uint32_t entries, available;
        const char *freeShare, *purgeableShare, *usedShare, *entriesFree, *entriesUsed;
    };
    const Case cases[] = {
        {1000, 250, 50, 700, 10000, 9999, "25%", "5%", "70%", "99%", "1%"},
        {1000, 333, 333, 334, 3, 1, "33%", "33%", "34%", "33%", "67%"},
        // A server that counts more than the whole: no share leaves 0 to 100.
        {1000, 1500, 0, 0, 3, 7, "100%", "0%", "0%", "100%", "0%"},
        {1000, 600, 700, 0, 3, 0, "60%", "40%", "0%", "0%", "100%"},
    };
    for (const Case& c : cases) {
        BFS::tvcDirSpaceInfo info;
        info.setVolumeName("DATA");
        info.setTotalSpace(c.total);
        info.setFreeSpace(c.free);
        info.setPurgeableSpace(c.purgeable);
        info.setUsedSpace(c.used);
        info.setTotalDirEntries(c.entries);
        info.setAvailableDirEntries(c.available);
        // In the third case 3 − 7 wraps around as an unsigned value; the expected entry shares
        // there are still 100% free and 0% used.
        info.setUsedDirEntries(c.entries - c.available);
        info.setKbPerBlock(4);
        // The same dialog is refilled for every case, so a label or slice left over from the
        // previous case would fail this case's checks.
        dialog->setVolumeStats(&info);

        EXPECT_EQ(text("TextLabel_VolumeName_Value_VStat_VName"), "DATA:");
        // The available-space label shows the total through formatNumber plus " KB": 1000 gives "1
        // 000 KB".
        EXPECT_EQ(text("TextLabel_Free_Valure_VStat_Avail"), frmBREPropertyImpl::formatNumber(c.total) + " KB");
        EXPECT_EQ(text("TextLabel_History_Free"), c.freeShare);
        EXPECT_EQ(text("TextLabel_History_Purgeable"), c.purgeableShare);
        EXPECT_EQ(text("TextLabel_History_Used"), c.usedShare);
        EXPECT_EQ(text("TextLabel_DirHistory_Free"), c.entriesFree);
        EXPECT_EQ(text("TextLabel_DirHistory_Used"), c.entriesUsed);
        // Comes from setKbPerBlock(4) above.
        EXPECT_EQ(text("TextLabel_VolumeInfo_BlockSize"), "4 KB");
        // Purgeable first in red, then free in magenta; used is the chart's own blue.
        const int freeShare = QString(c.freeShare).chopped(1).toInt();
        const int purgeableShare = QString(c.purgeableShare).chopped(1).toInt();
        // The disk chart must hold exactly these two slices in this order; any extra slice, such
        // as one for used, fails the comparison.
        EXPECT_EQ(slices("vkChart_DiskUsage"),
                  (std::vector<std::pair<int, QRgb>>{{purgeableShare, kRed}, {freeShare, kMagenta}}));
        // The directory chart holds one slice, the share of free entries.
        EXPECT_EQ(slices("vkChart_DirUsage"),
                  (std::vector<std::pair<int, QRgb>>{{QString(c.entriesFree).chopped(1).toInt(), kMagenta}}));
        // Nothing writes the compressed row.
        EXPECT_EQ(text("TextLabel_Free_Valure_VStat_Compessed"), "Unavailable");
        EXPECT_EQ(text("TextLabel_History_Compressed"), "0%");
    }
}

// Available space is total minus current. The used share is current over total, truncated, and the
// available share is the rest: 250 of 1000 gives 25% and 75%. Over the limit, 1000 − 2234 = −1234
// is shown as it is, while the shares stop at 100% and 0%.
TEST_F(VolumePagesTest, theUsersRestrictionShowsUsedAndAvailableShares) {
    struct Case {
        absSpaceRestriction restriction;
        const char *limit, *available, *used, *usedShare, *availableShare;
        int chartSlice;
    };
    // This restriction is shown as "Unlimited" yet carries a total of 1000 KB, from which the
    // available space and the shares are computed.
    absSpaceRestriction unlimited;
    unlimited.setTotalInKb(1000);
    unlimited.setCurrInKb(250);
    absSpaceRestriction limited = absSpaceRestriction::limitedTo(2000);
    limited.setCurrInKb(500);
    absSpaceRestriction over = absSpaceRestriction::limitedTo(1000);
    over.setCurrInKb(2234);
    const Case cases[] = {
        {unlimited, "Unlimited", "750 KB", "250 KB", "25%", "75%", 75},
        {limited, "2 000 KB", "1 500 KB", "500 KB", "25%", "75%", 75},
        // Over the limit: all of it used, nothing available; the available space says the excess.
        {over, "1 000 KB", "-1 234 KB", "2 234 KB", "100%", "0%", 0},
    };
    for (const Case& c : cases) {
        // The pointer refers to the case's own restriction, which lives until the loop ends.
        dialog->setUserSpaceRestriction(&c.restriction);
        EXPECT_EQ(text("TextLabel_VolumeInfo_UserTotalSpace"), c.limit);
        EXPECT_EQ(text("TextLabel_VolumeInfo_UserAvilSpace"), c.available);
        EXPECT_EQ(text("TextLabel_VolumeInfo_UserUsedSpace"), c.used);
        // The label after the blue swatch shows the used share, the one after the magenta swatch the available one.
        EXPECT_EQ(text("TextLabel_VInfo_UserVolumeRestriction_Persent_Free"), c.usedShare);
        EXPECT_EQ(text("TextLabel_VInfo_UserVolumeRestriction_Persent_Used"), c.availableShare);
        // The chart holds one magenta slice, the available share.
        EXPECT_EQ(slices("vkChart_UserVolumeRestriction"),
                  (std::vector<std::pair<int, QRgb>>{{c.chartSlice, kMagenta}}));
    }
}

// The default-constructed info stands for a volume without space; the shares must still come out
// as 0% free and 100% used.
TEST_F(VolumePagesTest, aVolumeWithoutSpaceShowsZeroSharesInsteadOfGarbage) {
    BFS::tvcDirSpaceInfo empty;
    dialog->setVolumeStats(&empty);
    EXPECT_EQ(text("TextLabel_History_Free"), "0%");
    EXPECT_EQ(text("TextLabel_History_Used"), "100%");
    EXPECT_EQ(text("TextLabel_DirHistory_Free"), "0%");
}

// No setVolumeStats call here: every value comes from the simulated server, volume DATA number 1
// on FS1, with the administrator logged in.
TEST_F(VolumePagesTest, theVolumeInformationComesFromTheServer) {
    EXPECT_EQ(text("TextLabel_VolumeInfo_VolumeName"), "DATA");
    EXPECT_EQ(text("TextLabel_VolumeInfo_ServerName"), "FS1");
    EXPECT_EQ(text("TextLabel_VolumeInfo_VolumeNumber"), "1");
    EXPECT_EQ(text("TextLabel_VolumeInfo_UserName"), "admin");
    EXPECT_EQ(text("TextLabel_VolumeName_Value_VStat_VName"), "DATA:");
    // The shares of the real volume add up.
    const int free = text("TextLabel_History_Free").chopped(1).toInt();
    const int purgeable = text("TextLabel_History_Purgeable").chopped(1).toInt();
    EXPECT_EQ(free + purgeable + text("TextLabel_History_Used").chopped(1).toInt(), 100);
    // Only checked for being non-empty, since the name space text depends on the server.
    EXPECT_FALSE(text("TextLabel_VolumeInfo_VolumeNS").isEmpty());
}

} // namespace
