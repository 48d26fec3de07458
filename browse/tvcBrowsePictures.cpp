/*
 * Accessors that each build a new QPixmap from an XPM image compiled into the program, so every
 * call decodes the embedded image again rather than reusing one.
 */
#include "tvcBrowsePictures.h"

#include "pictures/logo104x33.xpm"
#include "pictures/primaryMark16.xpm"
#include "pictures/server16.xpm"
#include "pictures/tree16.xpm"
#include "pictures/user16.xpm"

QPixmap tvcBrowsePictures::primaryMark() {
    return QPixmap(primaryMark16_xpm);
}

QPixmap tvcBrowsePictures::server() {
    return QPixmap(server16_xpm);
}

QPixmap tvcBrowsePictures::user() {
    return QPixmap(user16_xpm);
}

QPixmap tvcBrowsePictures::tree() {
    return QPixmap(tree16_xpm);
}

QPixmap tvcBrowsePictures::logo() {
    return QPixmap(logo104x33_xpm);
}
