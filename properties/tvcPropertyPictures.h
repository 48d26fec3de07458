#pragma once

#include <QPixmap>
#include <QString>

// The 16 by 16 pictures of the property dialog's directory tree, carried in
// the program as X pixmap images.
class tvcPropertyPictures {
public:
    // The root of the tree.
    static QPixmap treeRoot();
    // The picture of a directory object class the tree offers as trustees
    // ("Organization", "Organizational Unit", "User", "Group", "Locality");
    // a null picture for any other class.
    static QPixmap objectClass(const QString& className);
};
