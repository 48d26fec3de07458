#pragma once

#include <QPixmap>

// The 16 by 16 pictures of directory containers that the login pickers show
// beside the objects of a tree.
class tvcLoginPictures {
public:
    static QPixmap organization();
    static QPixmap organizationalUnit();
    static QPixmap country();
    static QPixmap locality();
    // The 48 by 48 padlock of the password dialogs.
    static QPixmap password();
};
