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
