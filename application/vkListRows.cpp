/*
 * Moves a list entry by swapping only the two items' texts, then making the other row current.
 */
#include "vkListRows.h"

#include <QListWidget>

void vkListRows::exchangeCurrentWith(QListWidget& list, int otherRow) {
    QListWidgetItem* current = list.currentItem();
    QListWidgetItem* other = list.item(otherRow);
    if (!current || !other)
        return;
    const QString kept = current->text();
    current->setText(other->text());
    other->setText(kept);
    list.setCurrentRow(otherRow);
}
