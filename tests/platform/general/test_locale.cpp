/*
 * Tests LocaleController::InitLocale by running it in a forked child under a chosen LANG, LANGUAGE
 * and TVC_LOCALEDIR. The child sends back, through a pipe, both the default-domain and the
 * LocaleController::Domain translation of one English text. Each case expects both halves to
 * match, translated when a catalogue of the language has the text and English otherwise.
 */
#include "LocaleController.h"
#include "tvcTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <libintl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An empty optional means the variable is removed in the child; lang defaults to C.UTF-8 so the
// character set is UTF-8 whatever the runner's locale.
struct Environment {
    std::optional<std::string> localeDir;
    std::optional<std::string> language;
    std::string lang = "C.UTF-8";
};

// The catalogue and the locale are process-wide and gettext caches what it
// found, so each setting is tried in a fresh child process.
std::string translatedInChild(const Environment& env, const char* english) {
    int out[2];
    if (::pipe(out) != 0)
        return "<pipe failed>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", env.lang.c_str(), 1);
        env.language ? (void)::setenv("LANGUAGE", env.language->c_str(), 1) : (void)::unsetenv("LANGUAGE");
        env.localeDir ? (void)::setenv("TVC_LOCALEDIR", env.localeDir->c_str(), 1) : (void)::unsetenv("TVC_LOCALEDIR");
        LocaleController::InitLocale();
        // Plain gettext: the program's texts rely on the default domain.
        const std::string text = std::string(gettext(english)) + "|" + dgettext(LocaleController::Domain, english);
        (void)!::write(out[1], text.data(), text.size());
        _exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buffer[512];
    ssize_t n;
    // Reads until EOF, which comes when the child exits and its write end closes; a read
    // interrupted by a signal is retried.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            result.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

TEST(LocaleController, textsComeFromTheCatalogueOfTheChosenLanguage) {
    // Cases include a colon-separated LANGUAGE list falling back to its next entry, and an empty
    // folder setting that is expected to behave like an unset one.
    const std::string built = TVC_BUILD_LOCALEDIR;
    struct Case {
        const char* name;
        Environment env;
        const char* english;
        std::string expected;
    } const cases[] = {
        {"German", {built, "de"}, "Show author information", "Autorinformationen anzeigen"},
        {"German, not ASCII", {built, "de"}, "Close", "Schließen"},
        {"German, first choice missing", {built, "xx:de"}, "Quit", "Beenden"},
        {"no language chosen", {built, std::nullopt}, "Show author information", "Show author information"},
        {"a language without catalogue", {built, "fr"}, "Quit", "Quit"},
        {"a text the catalogue lacks", {built, "de"}, "Not translated anywhere", "Not translated anywhere"},
        {"installed folder, no catalogue there", {std::nullopt, "de"}, "Quit", "Quit"},
        {"empty folder setting = installed folder", {std::string(), "de"}, "Quit", "Quit"},
    };
    // Both halves must be equal, showing the default domain uses the same catalogue as Domain.
    for (const auto& c : cases)
        EXPECT_EQ(translatedInChild(c.env, c.english), c.expected + "|" + c.expected) << c.name;
}

} // namespace
