/*
 * Makes a label look and act like a link: both constructors set a pointing-hand cursor and
 * underline the font. The enter, leave and release handlers each emit a plain signal and then one
 * carrying the stored address.
 */
#include "vkUrlLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>

vkUrlLabel::vkUrlLabel(QWidget* parent, const char* name) : QLabel(parent) {
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setCursor(Qt::PointingHandCursor);
    setUnderline(true);
}

vkUrlLabel::vkUrlLabel(const QString& url, const QString& text, QWidget* parent, const char* name)
    : QLabel(text.isNull() ? url : text, parent), m_URL(url) {
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setCursor(Qt::PointingHandCursor);
    setUnderline(true);
}

vkUrlLabel::~vkUrlLabel() = default;

void vkUrlLabel::setUnderline() {
    setUnderline(true);
}

void vkUrlLabel::setUnderline(bool underline) {
    // The flag must be set first, because setting the current font again goes through the
    // overriding setFont, which adds or drops the underline from m_Underline.
    m_Underline = underline;
    setFont(font());
}

void vkUrlLabel::setFont(const QFont& font) {
    // Any font set through this class gets the underline flag applied, so callers cannot lose the
    // underline by changing the font.
    QFont underlined(font);
    underlined.setUnderline(m_Underline);
    QLabel::setFont(underlined);
}

void vkUrlLabel::setURL(const QString& url) {
    m_URL = url;
}

void vkUrlLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    emit enteredURL();
    emit enteredURL(m_URL);
}

void vkUrlLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    emit leftURL();
    emit leftURL(m_URL);
}

void vkUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Only left, right and middle releases emit signals; every other button gets just the base
    // handling.
    switch (event->button()) {
    case Qt::LeftButton:
        emit leftClickedURL();
        emit leftClickedURL(m_URL);
        break;
    case Qt::RightButton:
        emit rightClickedURL();
        emit rightClickedURL(m_URL);
        break;
    case Qt::MiddleButton:
        emit middleClickedURL();
        emit middleClickedURL(m_URL);
        break;
    default:
        break;
    }
}
