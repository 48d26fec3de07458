/*
 * Each call builds a new pixmap from an XPM image compiled in through these includes. Nothing is
 * cached, so a caller that reuses a picture should keep its own.
 */
#include "tvcLoginPictures.h"

#include "pictures/country16.xpm"
#include "pictures/locality16.xpm"
#include "pictures/organization16.xpm"
#include "pictures/organizationalUnit16.xpm"
#include "pictures/password48.xpm"

QPixmap tvcLoginPictures::organization() {
    return QPixmap(organization16_xpm);
}

QPixmap tvcLoginPictures::organizationalUnit() {
    return QPixmap(organizationalUnit16_xpm);
}

QPixmap tvcLoginPictures::country() {
    return QPixmap(country16_xpm);
}

QPixmap tvcLoginPictures::locality() {
    return QPixmap(locality16_xpm);
}

QPixmap tvcLoginPictures::password() {
    return QPixmap(password48_xpm);
}
