#pragma once

#include <QTreeWidgetItem>

#include <string>

class BRDirectoryView;
class QTreeWidget;

// A row of the server directory view: a server, a volume or a directory. It
// knows its kind and the server it belongs to; opening it fills it with its
// children on first use, through the view.
class viBRDirectoryViewItem : public QTreeWidgetItem {
public:
    enum ItemType { PlainItem = 0, ServerItem = 1, VolumeItem = 2, DirectoryItem = 3 };

    // A top-level item of the view.
    explicit viBRDirectoryViewItem(QTreeWidget* view);
    // A child of parent in the same view.
    viBRDirectoryViewItem(QTreeWidget* view, QTreeWidgetItem* parent);
    ~viBRDirectoryViewItem() override;
    // Rows sort by their names, ignoring case as names on the network do.
    bool operator<(const QTreeWidgetItem& other) const override;

    // The view the item was made in; null when that is not a server directory view.
    BRDirectoryView* getDirectoryView() const;
    int getItemType() const { return m_itemType; }
    void setServerName(const std::string& name) { m_serverName = name; }
    std::string getServerName() const { return m_serverName; }

    // Opens or closes the item; every opening and closing of the view's items,
    // the user's included, comes here. The subclasses load their children.
    virtual void setOpen(bool open);

protected:
    // Shows the item open or closed without reporting it back here.
    void applyOpen(bool open);
    void setItemType(int type) { m_itemType = type; }

private:
    QTreeWidget* m_view; // not owned
    int m_itemType = PlainItem;
    std::string m_serverName;
};
