/*
 * Copies the translated pattern one character at a time, replacing each "%s" with the next
 * argument.
 */
#include "tvcMapText.h"

#include "tvcTr.h"

QString tvcMapText::format(const char* key, const QStringList& arguments) {
    const QString pattern = tvcTr(key);
    QString text;
    int next = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        // Missing arguments give nothing, so "%s on %s" with ["vol"] yields "vol on ". A lone % is
        // copied as is.
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('s')) {
            if (next < arguments.size())
                text += arguments[next];
            ++next;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}
