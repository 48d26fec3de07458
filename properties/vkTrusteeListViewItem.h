#pragma once

#include "absTrusteeEntry.h"
#include "tvcConventions.h"

#include <QString>
#include <QTreeWidgetItem>

class vkTrusteeListView;

// One row of the trustee list: its own copy of a trustee record, the name in
// column 0 and one check-box picture per right in columns 1 to 8 (column n
// shows flag n - 1: S R W E C M F A).
class vkTrusteeListViewItem : public QTreeWidgetItem {
public:
    TVC_EXCEPTION;

    // Inserted at the top of the view.
    vkTrusteeListViewItem(vkTrusteeListView* aParent, const absTrusteeEntry& anEntry);
    // Inserted right after anAfter.
    vkTrusteeListViewItem(vkTrusteeListView* aParent, vkTrusteeListViewItem* anAfter, const absTrusteeEntry& anEntry);
    ~vkTrusteeListViewItem() override;

    absTrusteeEntry getTrusteeEntry() const { return m_Entry; }
    // Replaces the entry and repaints the eight rights cells.
    void setTrusteeEntry(const absTrusteeEntry& anEntry);
    bool isFlagChecked(int aFlag) const { return m_Entry.isFlagChecked(aFlag); }
    bool isFlagEnabled(int aFlag) const { return m_Entry.isFlagEnabled(aFlag); }
    // Repaint that right's cell when the entry took the change.
    bool checkFlag(int aFlag, bool aChecked);
    bool enableFlag(int aFlag, bool anEnabled);
    // Flips an enabled right of a rights column and tells the view; false when nothing changed.
    bool toggleColumn(int aColumn);
    // aColumn - 1; -777 for a column outside 0..8.
    int columnToFlag(int aColumn) const;
    static int flagToColumn(int aFlag) { return aFlag + 1; }
    void setCellPixmap(int aColumn, bool anEnabled, bool aChecked);
    vkTrusteeListView* parentView() const;
    void setShowVolumePath(bool aShow) { m_ShowVolumePath = aShow; }
    bool getShowVolumePath() const { return m_ShowVolumePath; }

    // Column 0: the user name, with " - [volume path]" when the flag is on and
    // there is a path; the rights columns have no text.
    QString text(int aColumn) const;
    QVariant data(int aColumn, int aRole) const override;
    // Names sort as the server compares them, ignoring letter case.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    void init(const absTrusteeEntry& anEntry);

    vkTrusteeListView* m_parentView = nullptr;
    absTrusteeEntry m_Entry;
    bool m_ShowVolumePath = false;
};
