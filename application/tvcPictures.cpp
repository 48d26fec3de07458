#include "tvcPictures.h"

#include <QImageReader>

namespace {

// The pictures are PNG, which the toolkit decodes by itself. Naming the format
// and not letting the reader guess keeps it from loading every image-format
// plugin of the system just to ask each whether it knows the file.
QPixmap png(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

QIcon tvcPictures::windowIcon() {
    return QIcon(png(QStringLiteral(":/tvc/window16.png")));
}

QPixmap tvcPictures::banner(const QString& language) {
    return png(QStringLiteral(":/tvc/banners/%1.png").arg(language));
}
