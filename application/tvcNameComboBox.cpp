/*
 * Caps the box's size hints at what a forty-character name needs and widens its open list to the
 * longest item. widest() bounds both hints, so a narrower hint passes unchanged; showPopup lets
 * the base class place the popup first, then reshapes that window.
 */
#include "tvcNameComboBox.h"

#include "vkWholeNameToolTip.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

tvcNameComboBox::tvcNameComboBox(QWidget* parent) : QComboBox(parent) {}

int tvcNameComboBox::widest() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Example: an average character of 7 pixels gives 280 pixels of text room, plus the icon width
    // and 4, before the style adds its frame and arrow.
    int text = kWidestName * fontMetrics().averageCharWidth();
    if (!iconSize().isEmpty())
        text += iconSize().width() + 4;
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, fontMetrics().height()), this).width();
}

QSize tvcNameComboBox::sizeHint() const {
    QSize hint = QComboBox::sizeHint();
    hint.setWidth(qMin(hint.width(), widest()));
    return hint;
}

QSize tvcNameComboBox::minimumSizeHint() const {
    QSize hint = QComboBox::minimumSizeHint();
    hint.setWidth(qMin(hint.width(), widest()));
    return hint;
}

void tvcNameComboBox::showPopup() {
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    // An item wider than the screen is cut even in the widest list.
    vkWholeNameToolTip(*list);
    QWidget* popup = list->window();
    // Nothing to widen when the list has no window of its own or the popup is not shown.
    if (popup == window() || !popup->isVisible())
        return;
    // The popup frames the list as wide as the box; widen it to the longest item.
    const int framing = popup->width() - list->viewport()->width();
    const int wanted = list->sizeHintForColumn(modelColumn()) + framing;
    QRect geometry = popup->geometry();
    if (wanted <= geometry.width())
        return;
    const QRect screen = popup->screen()->availableGeometry();
    geometry.setWidth(qMin(wanted, screen.width()));
    if (geometry.right() > screen.right())
        geometry.moveRight(screen.right());
    if (geometry.left() < screen.left())
        geometry.moveLeft(screen.left());
    popup->setGeometry(geometry);
}
