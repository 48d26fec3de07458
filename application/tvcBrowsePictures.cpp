/*
 * Hands out the pictures of the browse views as QPixmaps, each call decoding afresh an XPM array
 * compiled in through the includes below. No state is kept, so call order does not matter, though
 * like any QPixmap they need the toolkit's application object to exist first.
 */
#include "tvcBrowsePictures.h"

#include "pictures/fileNormal16.xpm"
#include "pictures/folderClosed16.xpm"
#include "pictures/folderLocked16.xpm"
#include "pictures/folderOpen16.xpm"
#include "pictures/logo104x33.xpm"
#include "pictures/primaryMark16.xpm"
#include "pictures/server16.xpm"
#include "pictures/tree16.xpm"
#include "pictures/user16.xpm"
#include "pictures/volume16.xpm"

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

QPixmap tvcBrowsePictures::volume() {
    return QPixmap(volume16_xpm);
}

QPixmap tvcBrowsePictures::folderClosed() {
    return QPixmap(folderClosed16_xpm);
}

QPixmap tvcBrowsePictures::folderOpen() {
    return QPixmap(folderOpen16_xpm);
}

QPixmap tvcBrowsePictures::folderLocked() {
    return QPixmap(folderLocked16_xpm);
}

// The one method named apart from its array: file() draws on fileNormal16.
QPixmap tvcBrowsePictures::file() {
    return QPixmap(fileNormal16_xpm);
}
