#pragma once

#include <QString>
#include <QStringList>

// The translated text of a printf-style key with each "%s" replaced, in
// order, by the next argument: the catalogue keeps the C format texts while
// no fixed-size buffer limits what a server or the user put into them.
class tvcMapText {
public:
    static QString format(const char* key, const QStringList& arguments);
};
