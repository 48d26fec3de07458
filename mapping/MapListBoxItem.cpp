/*
 * Builds a list entry that can be picked but not edited in place.
 */
#include "MapListBoxItem.h"

MapListBoxItem::MapListBoxItem(const QIcon& icon, const QString& text, bool inUse)
    : QStandardItem(icon, text), m_bInUse(inUse) {
    setEditable(false);
    setSelectable(true);
}

MapListBoxItem::~MapListBoxItem() = default;
