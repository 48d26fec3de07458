#pragma once

#include <QString>

#include <string>

// The system's texts are looked up in the gettext domain "tarvex-qtgui" with the
// English text as the key; catalogues are UTF-8.
inline constexpr const char* tvcTextDomain = "tarvex-qtgui";

// The translated text, for the widgets.
QString tvcTr(const char* text);
// The translated text as UTF-8 bytes, for standard error and the engines.
std::string tvcTrUtf8(const char* text);

// Marks a text for the template where it is written when it is translated later,
// through a variable (a table, an argument): N_("text") is the text itself, and
// scripts/extract-pot.sh extracts it like the argument of tvcTr.
#define N_(text) text
