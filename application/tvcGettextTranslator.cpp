#include "tvcGettextTranslator.h"

#include "tvcTr.h"

#include <libintl.h>

tvcGettextTranslator::tvcGettextTranslator(QObject* parent) : QTranslator(parent) {}

QString tvcGettextTranslator::translate(const char*, const char* sourceText, const char*, int) const {
    if (sourceText == nullptr || *sourceText == '\0')
        return QString();
    const char* translated = dgettext(tvcTextDomain, sourceText);
    // gettext hands back the key itself when it has no translation.
    if (translated == sourceText)
        return QString();
    return QString::fromUtf8(translated);
}
