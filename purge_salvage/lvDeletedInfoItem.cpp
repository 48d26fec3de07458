/*
 * Builds a list row that adds itself to the given tree and keeps a private copy of one
 * deleted-file record, with trace lines on creation and destruction.
 */
#include "lvDeletedInfoItem.h"

#include "CTrace.h"

lvDeletedInfoItem::lvDeletedInfoItem(QTreeWidget* parent, const BFS::tvcDeletedInfo& info) : QTreeWidgetItem(parent) {
    CTrace::Debug("%s::%s File:[%s] Line:[%d]", "tvcDeletedInfoItem", "lvDeletedInfoItem", "lvDeletedInfoItem",
                  __LINE__);
    setDeletedInfo(info);
}

lvDeletedInfoItem::~lvDeletedInfoItem() {
    CTrace::Debug("%s::%s File:[%s] Line:[%d]", "tvcDeletedInfoItem", "~lvDeletedInfoItem", "lvDeletedInfoItem",
                  __LINE__);
}

void lvDeletedInfoItem::setDeletedInfo(const BFS::tvcDeletedInfo& info) {
    // The row owns this copy, and a later call frees the previous one.
    m_pDeletedInfo = std::make_unique<BFS::tvcDeletedInfo>(info);
}
