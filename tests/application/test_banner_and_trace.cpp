// The language banner chosen by LANG, and the per-user trace settings reset.
#include "CIniFile.h"
#include "getLanguageBanner.h"
#include "traceSettings.h"
#include "tvcTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// The image is produced while ScopedEnv is still alive, so the banner reflects the given LANG, and
// the caller's LANG returns once this function is left.
QImage bannerFor(const char* lang) {
    tvctest::ScopedEnv env("LANG", lang);
    return getLanguageBanner().toImage();
}

TEST(LanguageBanner, langPicksTheBannerExactlyAndAnythingElseGivesEnglish) {
    const QImage english = bannerFor("en_US.UTF-8");
    const QImage german = bannerFor("de_DE.UTF-8");
    ASSERT_FALSE(english.isNull());
    EXPECT_EQ(english.size(), QSize(399, 60));
    // German must differ from English, or every later expectation of german would pass trivially
    // against the English image.
    EXPECT_NE(german, english);

    struct Case {
        const char* lang;
        const QImage& expected;
    };
    // Only the exact suffixes ".utf8" and ".UTF-8" select German. A missing encoding, another
    // encoding, an upper-case language code, ".UTF8", an empty value, C and an unset LANG all fall
    // back to English.
    const Case cases[] = {
        {"de_DE.utf8", german},   {"de_DE.UTF-8", german}, {"de_DE", english}, {"de_DE.ISO-8859-1", english},
        {"DE_DE.UTF-8", english}, {"de_DE.UTF8", english}, {"", english},      {"C", english},
        {nullptr, english},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bannerFor(c.lang), c.expected) << (c.lang ? c.lang : "(unset)");
}

TEST(LanguageBanner, everyLanguageOfTheTableHasABannerOfItsOwn) {
    const char* languages[] = {"cs_CZ", "de_DE", "en_US", "es_ES", "fr_FR", "hu_HU", "it_IT",
                               "ja_JP", "pl_PL", "pt_BR", "ru_RU", "sk_SK", "zh_CN", "zh_TW"};
    // Each new banner is compared against every earlier one: with 14 languages that is 13+12+...+1
    // = 91 comparisons.
    std::map<QString, QImage> seen;
    for (const char* language : languages) {
        const std::string utf8 = std::string(language) + ".utf8";
        const std::string upper = std::string(language) + ".UTF-8";
        const QImage banner = bannerFor(upper.c_str());
        EXPECT_EQ(banner.size(), QSize(399, 60)) << language;
        EXPECT_EQ(bannerFor(utf8.c_str()), banner) << language;
        for (const auto& [other, image] : seen)
            EXPECT_NE(image, banner) << language << " looks like " << other.toStdString();
        seen[QString::fromLatin1(language)] = banner;
    }
}

class TraceSettingsTest : public ::testing::Test {
protected:
    // home is declared before homeEnv, so the folder exists before HOME points at it. Members are
    // destroyed in reverse order, so HOME is restored before the folder goes.
    tvctest::TempDir home;
    tvctest::ScopedEnv homeEnv{"HOME", home.path().c_str()};
    std::string settings() const { return home.path() + "/.tarvex/tvc"; }
};

TEST_F(TraceSettingsTest, seedsQuietDefaultsWhenTraceIniIsMissing) {
    {
        traceSettings trace;
        trace.resetTrace();
    }
    CIniFile ini;
    ASSERT_TRUE(ini.Read(settings() + "/trace.ini"));
    EXPECT_EQ(ini.getValue("trace level", "Debug"), "0");
    EXPECT_EQ(ini.getValue("trace level", "Info"), "0");
    EXPECT_EQ(ini.getValue("trace level", "Warning"), "0");
    EXPECT_EQ(ini.getValue("trace level", "Error"), "1");
    const std::string text = tvctest::readFile(settings() + "/trace.ini");
    // Key order in the text is checked on its own, since CIniFile lookups by key say nothing about
    // order.
    EXPECT_LT(text.find("Debug"), text.find("Info"));
    EXPECT_LT(text.find("Warning"), text.find("Error"));
}

TEST_F(TraceSettingsTest, keepsTheUsersOwnTraceIniAcrossStarts) {
    const std::string own = "[trace level]\nDebug=1\nInfo=1\nWarning=1\nError=1\n";
    tvctest::writeFile(settings() + "/trace.ini", own);
    // The first start must not overwrite the user's file, and neither may the second one.
    for (int start = 0; start < 2; ++start) {
        traceSettings trace;
        trace.resetTrace();
    }
    EXPECT_EQ(tvctest::readFile(settings() + "/trace.ini"), own);
}

TEST_F(TraceSettingsTest, removesTheTraceFolderButNothingItsLinksPointTo) {
    tvctest::TempDir elsewhere;
    tvctest::writeFile(elsewhere.file("keep.log"), "not ours");
    tvctest::writeFile(settings() + "/Trace/old.log", "x");
    tvctest::writeFile(settings() + "/Trace/deep/older.log", "y");
    // A link inside Trace to a folder outside it: removing Trace must delete the link itself
    // without following it.
    std::filesystem::create_directory_symlink(elsewhere.path(), settings() + "/Trace/link");

    traceSettings trace;
    trace.resetTrace();

    EXPECT_FALSE(tvctest::pathExists(settings() + "/Trace"));
    EXPECT_EQ(tvctest::readFile(elsewhere.file("keep.log")), "not ours");
}

TEST_F(TraceSettingsTest, aTraceFolderThatIsALinkGoesButItsTargetStays) {
    tvctest::TempDir elsewhere;
    tvctest::writeFile(elsewhere.file("keep.log"), "not ours");
    std::filesystem::create_directories(settings());
    std::filesystem::create_directory_symlink(elsewhere.path(), settings() + "/Trace");

    traceSettings trace;
    trace.resetTrace();

    EXPECT_FALSE(tvctest::pathExists(settings() + "/Trace"));
    EXPECT_EQ(tvctest::readFile(elsewhere.file("keep.log")), "not ours");
}

TEST_F(TraceSettingsTest, locatedInTheUsersSettingsFolder) {
    traceSettings trace;
    EXPECT_EQ(trace.getLocation(), settings());
}

} // namespace
