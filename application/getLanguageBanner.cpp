/*
 * Picks the banner picture by matching LANG against a fixed table of locales and loading that
 * locale's banner.
 */
#include "getLanguageBanner.h"

#include "tvcPictures.h"

#include <cstdlib>
#include <cstring>

namespace {

// One locale: the two LANG spellings that match it and the banner name loaded for it.
struct BannerRow {
    const char* first;
    const char* second;
    const char* banner;
};

constexpr BannerRow bannerRows[] = {
    {"cs_CZ.utf8", "cs_CZ.UTF-8", "cs_CZ"}, {"de_DE.utf8", "de_DE.UTF-8", "de_DE"},
    {"en_US.utf8", "en_US.UTF-8", "en_US"}, {"es_ES.utf8", "es_ES.UTF-8", "es_ES"},
    {"fr_FR.utf8", "fr_FR.UTF-8", "fr_FR"}, {"hu_HU.utf8", "hu_HU.UTF-8", "hu_HU"},
    {"it_IT.utf8", "it_IT.UTF-8", "it_IT"}, {"ja_JP.utf8", "ja_JP.UTF-8", "ja_JP"},
    {"pl_PL.utf8", "pl_PL.UTF-8", "pl_PL"}, {"pt_BR.utf8", "pt_BR.UTF-8", "pt_BR"},
    {"ru_RU.utf8", "ru_RU.UTF-8", "ru_RU"}, {"sk_SK.utf8", "sk_SK.UTF-8", "sk_SK"},
    {"zh_CN.utf8", "zh_CN.UTF-8", "zh_CN"}, {"zh_TW.utf8", "zh_TW.UTF-8", "zh_TW"},
};

} // namespace

QPixmap getLanguageBanner() {
    const char* lang = std::getenv("LANG");
    const char* banner = "en_US";
    if (lang != nullptr) {
        for (const BannerRow& row : bannerRows) {
            // The comparison is exact and case-sensitive: "de_DE.UTF-8" matches, while "de_DE" or
            // "de_DE.utf-8" fall back to en_US.
            if (std::strcmp(lang, row.first) == 0 || std::strcmp(lang, row.second) == 0) {
                banner = row.banner;
                break;
            }
        }
    }
    // Every banner name is plain ASCII, so the Latin-1 conversion keeps it as it is.
    return tvcPictures::banner(QString::fromLatin1(banner));
}
