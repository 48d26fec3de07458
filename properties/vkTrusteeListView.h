#pragma once

#include "absTrusteeEntry.h"

#include <QTreeWidget>

#include <list>

class QResizeEvent;
class vkTrusteeListViewItem;

// The trustees of a file or directory: one row per trustee, the name column
// and eight 14-pixel rights columns "S" "R" "W" "E" "C" "M" "F" "A"; a click on
// an enabled right toggles it. No network work: owners fill it and read the
// edited entries back. New rows go on top; sorting by name is on until an
// owner switches it off.
class vkTrusteeListView : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int ColumnCount = 9;
    static constexpr int RightsColumnWidth = 14;

    explicit vkTrusteeListView(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {});
    ~vkTrusteeListView() override;

    // Empties the view, then adds every entry as addTrusteeEntries does.
    void setTrusteeEntries(const std::list<absTrusteeEntry>& anEntries);
    // Returns the number of rows afterwards.
    int addTrusteeEntries(const std::list<absTrusteeEntry>& anEntries);
    int addTrusteeEntry(const absTrusteeEntry& anEntry);
    // Copies of the rows' entries from top to bottom, toggled rights included.
    std::list<absTrusteeEntry> getTrusteeEntries() const;
    // What rows built from now on take; existing rows keep theirs.
    void setShowVolumePath(bool aShow) { m_ShowVolumePath = aShow; }
    bool getShowVolumePath() const { return m_ShowVolumePath; }

    void notifyTrusteeEntryChanged();

    // The name column's width for a view width and a vertical scroll bar width.
    static int nameColumnWidth(int aViewWidth, int aScrollBarWidth);
    // Places the view and sets the column widths again for the new width.
    void setGeometry(const QRect& aRect);

signals:
    // Once for each click that toggled a right; filling the view emits nothing.
    void trusteeEntryChanged();

public slots:
    void onClicked(QTreeWidgetItem* anItem, int aColumn);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColumnWidths(int aViewWidth);
    int scrollBarWidth() const;

    bool m_ShowVolumePath = false;
};
