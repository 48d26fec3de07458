#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeWidget>

#include <memory>

class QDrag;
class QMimeData;
class QPixmap;
class QTimer;

// A one-column tree of the local file system, read one directory at a time as
// the user opens it. It starts drags of the item under the mouse as a URI list,
// takes drops of URI lists on any item (only reporting what it would do) and
// opens a folder on which a drag hovers for 750 ms. The holder adds the
// top-level Directory items. Writes no trace lines and throws nothing.
class DirectoryView : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryView(QWidget* parent = nullptr, const char* name = nullptr, bool sdo = false);
    ~DirectoryView() override;

    // Whether top-level directories list subdirectories only.
    bool showDirsOnly() const { return m_dirsOnly; }

    // The item's path built from the texts of the item and its ancestors: /home/user under "/".
    static QString itemPath(const QTreeWidgetItem* item);
    // itemPath of the current item; empty without one.
    QString getSelectedPath() const;

    // The pictures shared by every view and item of the process; null before the first view exists.
    static const QPixmap* folderLocked();
    static const QPixmap* folderClosed();
    static const QPixmap* folderOpen();
    static const QPixmap* fileNormal();

    // The URI list a drag of the item carries; null when there is no item or its path no longer exists.
    static std::unique_ptr<QMimeData> uriListFor(const QTreeWidgetItem* item);

public slots:
    // Opens the path item by item below the first top-level item and makes the item reached current.
    void setDir(const QString& path);
    void slotFolderSelected(QTreeWidgetItem* item);
    void openFolder();

signals:
    void folderSelected(const QString& path);

protected:
    // Runs the drag and answers how it ended; the only place that enters the drag's own event loop.
    virtual Qt::DropAction execDrag(QDrag& drag);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onItemExpanded(QTreeWidgetItem* item);
    void onItemCollapsed(QTreeWidgetItem* item);
    // The left edge of an item's text, right of its open marker.
    int markerZoneEnd(const QTreeWidgetItem* item) const;
    void startDrag(const QPoint& at);
    // Indexes rather than bare pointers: a clear during a drag must not leave them dangling.
    QTreeWidgetItem* itemOf(const QPersistentModelIndex& index) const;

    bool m_dirsOnly;
    QPersistentModelIndex m_oldCurrent; // current when the drag entered
    QPersistentModelIndex m_dropItem;   // the folder the open timer will open
    QTimer* m_autoopenTimer;            // a child of the view
    QPoint m_pressPos;
    bool m_mousePressed = false;
};
