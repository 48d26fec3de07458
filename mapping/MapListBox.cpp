/*
 * Greys the text of list entries whose item says a mapping takes them; the view itself is an
 * ordinary list view.
 */
#include "MapListBox.h"

#include "MapListBoxItem.h"

#include <QPalette>
#include <QStandardItemModel>

MapListBox::MapListBox(QWidget* parent) : QListView(parent) {}

MapListBox::~MapListBox() = default;

const QColor& MapListBox::inUseColour() {
    static const QColor grey(150, 150, 150);
    return grey;
}

void MapListBox::ItemPainter::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* model = qobject_cast<const QStandardItemModel*>(index.model());
    // The combo box's own entry for a typed name is a plain item: no in-use flag to read.
    const auto* item = model != nullptr ? dynamic_cast<const MapListBoxItem*>(model->itemFromIndex(index)) : nullptr;
    if (item == nullptr || !item->isInUse())
        return;
    // Setting both text roles in all three colour groups keeps a taken entry grey even when
    // selected or when the window is inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        option->palette.setColor(group, QPalette::Text, inUseColour());
        option->palette.setColor(group, QPalette::HighlightedText, inUseColour());
    }
}
