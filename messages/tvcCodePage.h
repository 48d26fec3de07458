#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The code pages a received message can be read in. A message travels as the
// sender's bytes; the reader picks the code page that makes them readable.
class tvcCodePage {
public:
    // The names offered to the user, in the order they are offered.
    static const QStringList& names();
    // The name every message is read in until the user picks another.
    static QString defaultName() { return QStringLiteral("utf8"); }

    // Reads the bytes in the named code page (names compare ignoring case).
    // False, with text untouched, for a name this system does not know.
    // Bytes the code page cannot read become U+FFFD; the rest is still read.
    static bool decode(const QString& name, const QByteArray& bytes, QString* text);
};
