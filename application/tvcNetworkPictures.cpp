/*
 * Hands out the pictures of the network views as QPixmaps, decoding an XPM array compiled in
 * through the includes below on every call. Nothing is cached or shared, so calls may come in any
 * order once the toolkit's application object exists, as any QPixmap requires; tvcBrowsePictures
 * draws on the same arrays.
 */
#include "tvcNetworkPictures.h"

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

QPixmap tvcNetworkPictures::primaryMark() {
    return QPixmap(primaryMark16_xpm);
}

QPixmap tvcNetworkPictures::server() {
    return QPixmap(server16_xpm);
}

QPixmap tvcNetworkPictures::user() {
    return QPixmap(user16_xpm);
}

QPixmap tvcNetworkPictures::tree() {
    return QPixmap(tree16_xpm);
}

QPixmap tvcNetworkPictures::logo() {
    return QPixmap(logo104x33_xpm);
}

QPixmap tvcNetworkPictures::volume() {
    return QPixmap(volume16_xpm);
}

QPixmap tvcNetworkPictures::folderClosed() {
    return QPixmap(folderClosed16_xpm);
}

QPixmap tvcNetworkPictures::folderOpen() {
    return QPixmap(folderOpen16_xpm);
}

QPixmap tvcNetworkPictures::folderLocked() {
    return QPixmap(folderLocked16_xpm);
}

QPixmap tvcNetworkPictures::file() {
    return QPixmap(fileNormal16_xpm);
}
