#pragma once

#include "tvcDeletedInfo.h"

#include <QTreeWidgetItem>

#include <memory>

class QTreeWidget;

// One row of the deleted-file list, carrying its own copy of the record.
class lvDeletedInfoItem : public QTreeWidgetItem {
public:
    lvDeletedInfoItem(QTreeWidget* parent, const BFS::tvcDeletedInfo& info);
    ~lvDeletedInfoItem() override;

    BFS::tvcDeletedInfo* getDeletedInfo() const { return m_pDeletedInfo.get(); }

private:
    void setDeletedInfo(const BFS::tvcDeletedInfo& info);

    std::unique_ptr<BFS::tvcDeletedInfo> m_pDeletedInfo;
};
