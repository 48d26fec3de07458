#pragma once

#include <QPixmap>

// The logo at the top of the dialogs and the pictures of the network's objects
// (trees, servers, users, volumes, folders, files) that the dialogs of every
// subsystem show, carried in the program as X pixmap images.
class tvcNetworkPictures {
public:
    // 16 by 16 icons of the connections list.
    static QPixmap primaryMark();
    static QPixmap server();
    static QPixmap user();
    static QPixmap tree();
    // 16 by 16 icons of the server directory view.
    static QPixmap volume();
    static QPixmap folderClosed();
    static QPixmap folderOpen();
    static QPixmap folderLocked();
    static QPixmap file();
    // The 104 by 33 logo at the top of the dialogs.
    static QPixmap logo();
};
