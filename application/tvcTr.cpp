#include "tvcTr.h"

#include <libintl.h>

std::string tvcTrUtf8(const char* text) {
    // An empty key would return the catalogue's header entry.
    if (text == nullptr || *text == '\0')
        return std::string();
    return dgettext(tvcTextDomain, text);
}

QString tvcTr(const char* text) {
    return QString::fromStdString(tvcTrUtf8(text));
}
