#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures built into the programs.
class tvcPictures {
public:
    // The system's 16 by 16 window icon, on every dialog and message box.
    static QIcon windowIcon();
    // The 399 by 60 banner of a language ("de_DE"); a null picture for an unknown one.
    static QPixmap banner(const QString& language);
};
