#pragma once

#include <QIcon>
#include <QPixmap>

// The small pictures of the tray program, kept in the program as X pixmap data.
class tvcTrayPictures {
public:
    // The 16 by 16 workstation screen: the tray icon, the login entries and the about box's window icon.
    static QPixmap workstation();
    // 16 by 16.
    static QPixmap tree();
    // 14 by 15.
    static QPixmap padlock();
    // 16 by 16.
    static QPixmap networkDrive();
    // 16 by 12.
    static QPixmap envelope();
    // 16 by 16, the red stop sign of "Quit".
    static QPixmap stopSign();
    // 16 by 12, the page of the per-tree "Edit Login Script..." entries.
    static QPixmap script();
};
