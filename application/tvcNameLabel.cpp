/*
 * Caps a name label's size hints at about forty average characters and, when the text does not
 * fit, paints it shortened in the middle with the whole name in a tool tip. shownText() alone
 * decides the shortening: paintEvent and event both compare it with text(), so a label that fits
 * or is selectable keeps the base class's painting and tool tip.
 */
#include "tvcNameLabel.h"

#include "tvcWrapLabel.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

tvcNameLabel::tvcNameLabel(QWidget* parent) : tvcTextLabel(parent) {
    setTextFormat(Qt::PlainText);
}

tvcNameLabel::tvcNameLabel(const QString& text, QWidget* parent) : tvcNameLabel(parent) {
    setText(text);
}

int tvcNameLabel::widest() const {
    // minimumWidth() wins when larger, so a minimum set on the label is never cut by the cap.
    return qMax(minimumWidth(), kWidestName * fontMetrics().averageCharWidth());
}

QSize tvcNameLabel::sizeHint() const {
    QSize size = tvcTextLabel::sizeHint();
    size.setWidth(qMin(size.width(), widest()));
    return size;
}

QSize tvcNameLabel::minimumSizeHint() const {
    QSize size = tvcTextLabel::minimumSizeHint();
    size.setWidth(qMin(size.width(), widest()));
    return size;
}

QString tvcNameLabel::shownText() const {
    // Selectable text is painted by QLabel's text document, which does not elide.
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        return text();
    const QFontMetrics metrics = fontMetrics();
    const int room = textRect(*this).width();
    QStringList lines = text().split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Measured as QLabel lays it out, tabs expanded; elidedText would take a tab for one glyph.
        if (metrics.size(Qt::TextExpandTabs, line).width() > room)
            line = metrics.elidedText(line, Qt::ElideMiddle, room);
    }
    return lines.join(QLatin1Char('\n'));
}

void tvcNameLabel::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == text()) {
        tvcTextLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment())) | Qt::TextExpandTabs |
                      (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, textRect(*this), flags, option.palette, isEnabled(), shown, foregroundRole());
}

bool tvcNameLabel::event(QEvent* event) {
    // A tool tip the label was given wins; the whole name is offered only when painting shortened
    // it.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tvcWrapLabel::plainToolTip(text()), this);
        return true;
    }
    return tvcTextLabel::event(event);
}
