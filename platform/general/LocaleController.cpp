/*
 * Applies the environment's locale, then binds the message catalogue domain as UTF-8 and makes it
 * the process's default.
 */
#include "LocaleController.h"

#include "CTrace.h"

#include <clocale>
#include <cstdlib>
#include <libintl.h>

#ifndef TVC_LOCALEDIR
#error "TVC_LOCALEDIR must name the installed catalogue folder"
#endif

void LocaleController::InitLocale() {
    if (!std::setlocale(LC_ALL, ""))
        CTrace::Warning("LocaleController: the locale of the environment is not installed, texts stay English");
    const char* folder = std::getenv("TVC_LOCALEDIR");
    // An empty variable counts as unset and falls back to the build-time folder.
    if (!folder || !*folder)
        folder = TVC_LOCALEDIR;
    bindtextdomain(Domain, folder);
    bind_textdomain_codeset(Domain, "UTF-8");
    textdomain(Domain);
}
