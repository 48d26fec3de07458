#pragma once

#include "absMntEntry.h"

#include <QTreeWidgetItem>

// One row of the disconnect dialog: a copy of one mapping, its mapped
// directory in column 1 and its local path in column 2.
class lvMountItem : public QTreeWidgetItem {
public:
    lvMountItem(QTreeWidget* view, const absMntEntry& entry);
    ~lvMountItem() override;

    void setMntEntry(const absMntEntry& entry);
    const absMntEntry& getMntEntry() const { return m_entry; }

private:
    absMntEntry m_entry;
};
