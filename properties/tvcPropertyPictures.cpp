/*
 * Supplies the 16 by 16 pictures of the directory tree in the property dialog. Each call builds a
 * fresh QPixmap from an X pixmap image compiled into the program. objectClass picks an image by
 * comparing the whole class name exactly, letter case included.
 */
#include "tvcPropertyPictures.h"

#include "pictures/eVantryTree16.xpm"
#include "pictures/group16.xpm"
#include "pictures/locality16.xpm"
#include "pictures/organization16.xpm"
#include "pictures/organizationalUnit16.xpm"
#include "pictures/user16.xpm"

QPixmap tvcPropertyPictures::treeRoot() {
    return QPixmap(eVantryTree16_xpm);
}

QPixmap tvcPropertyPictures::objectClass(const QString& className) {
    if (className == QLatin1String("Organization"))
        return QPixmap(organization16_xpm);
    if (className == QLatin1String("Organizational Unit"))
        return QPixmap(organizationalUnit16_xpm);
    if (className == QLatin1String("User"))
        return QPixmap(user16_xpm);
    if (className == QLatin1String("Group"))
        return QPixmap(group16_xpm);
    if (className == QLatin1String("Locality"))
        return QPixmap(locality16_xpm);
    // For an unmatched name, an empty string included, a null QPixmap comes back, so callers can
    // test isNull() before using it.
    return QPixmap();
}
