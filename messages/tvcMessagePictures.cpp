/*
 * Draws the small status and recipient pictures of the messaging dialogs with QPainter on
 * transparent pixmaps. Each public function keeps its picture in a function-local static, so it is
 * painted on the first call only and every later call returns a copy of that same pixmap. C++ runs
 * that first initialisation once, even when several threads call at the same time. The helper
 * drawn prepares each canvas, and drawPerson gives the head-and-body figure that user and group
 * reuse at different places and scales.
 */
#include "tvcMessagePictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A transparent picture painted by the function, antialiased.
template <class Paint> QPixmap drawn(int width, int height, Paint paint) {
    QPixmap picture(width, height);
    // A new QPixmap holds undefined pixels, so the transparent fill is needed for only the painted
    // strokes to show.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return picture;
}

const QColor kPaper(250, 246, 228);
const QColor kEdge(90, 90, 110);

// All lengths are multiplied by scale: a 5-unit head circle at (x+3, y) and an arch from (x, y+13)
// up to (x+11, y+13), closed along its base. At scale 0.8 the figure covers about 8.8 by 10.4.
void drawPerson(QPainter& painter, qreal x, qreal y, qreal scale, const QColor& colour) {
    painter.setPen(QPen(colour.darker(150), 1));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(x + 3 * scale, y, 5 * scale, 5 * scale));
    QPainterPath body;
    body.moveTo(x, y + 13 * scale);
    body.cubicTo(x, y + 6 * scale, x + 11 * scale, y + 6 * scale, x + 11 * scale, y + 13 * scale);
    body.closeSubpath();
    painter.drawPath(body);
}

} // namespace

QPixmap tvcMessagePictures::readMessage() {
    static const QPixmap picture = drawn(16, 12, [](QPainter& p) {
        // Coordinates ending in .5 put the 1-pixel pen on pixel centres, so the edges stay one
        // sharp pixel wide instead of blurring over two.
        p.setPen(QPen(kEdge, 1));
        p.setBrush(kPaper);
        // The opened flap stands up behind the envelope.
        p.drawPolygon(QPolygonF({QPointF(0.5, 5.5), QPointF(8, 0.5), QPointF(15.5, 5.5)}));
        p.drawRect(QRectF(0.5, 5.5, 15, 6));
        p.drawPolyline(QPolygonF({QPointF(0.5, 5.5), QPointF(8, 9.5), QPointF(15.5, 5.5)}));
    });
    return picture;
}

QPixmap tvcMessagePictures::unreadMessage() {
    static const QPixmap picture = drawn(16, 15, [](QPainter& p) {
        p.setPen(QPen(kEdge, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(0.5, 4.5, 15, 10));
        p.drawPolyline(QPolygonF({QPointF(0.5, 4.5), QPointF(8, 10), QPointF(15.5, 4.5)}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        // The dot covers x 10 to 16 and y 0 to 6, while the envelope starts at y 4.5, so the dot
        // overlaps its top-right corner.
        p.drawEllipse(QRectF(10, 0, 6, 6));
    });
    return picture;
}

QPixmap tvcMessagePictures::sent() {
    static const QPixmap picture = drawn(13, 16, [](QPainter& p) {
        p.setPen(QPen(QColor(30, 150, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(1.5, 8.5), QPointF(5, 13), QPointF(11.5, 3)}));
    });
    return picture;
}

QPixmap tvcMessagePictures::notSent() {
    static const QPixmap picture = drawn(14, 13, [](QPainter& p) {
        p.setPen(QPen(QColor(210, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 2), QPointF(12, 11));
        p.drawLine(QPointF(12, 2), QPointF(2, 11));
    });
    return picture;
}

QPixmap tvcMessagePictures::user() {
    static const QPixmap picture =
        drawn(16, 16, [](QPainter& p) { drawPerson(p, 2.5, 1.5, 1.0, QColor(70, 120, 200)); });
    return picture;
}

QPixmap tvcMessagePictures::group() {
    static const QPixmap picture = drawn(16, 16, [](QPainter& p) {
        // The green figure reaches (13.3, 10.9) and the blue one starts at (0.5, 4.5), so they
        // overlap. Drawing blue second puts it in front.
        drawPerson(p, 4.5, 0.5, 0.8, QColor(110, 160, 90));
        drawPerson(p, 0.5, 4.5, 0.8, QColor(70, 120, 200));
    });
    return picture;
}
