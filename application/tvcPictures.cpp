#include "tvcPictures.h"

QIcon tvcPictures::windowIcon() {
    return QIcon(QStringLiteral(":/tvc/window16.png"));
}

QPixmap tvcPictures::banner(const QString& language) {
    return QPixmap(QStringLiteral(":/tvc/banners/%1.png").arg(language));
}
