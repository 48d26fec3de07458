/*
 * Drives Directory items from the tree's signals and handles the mouse and drag-and-drop side of
 * the local file view. Expanding or collapsing an item, or setDir walking a path, goes through
 * Directory::setOpen, so the item reads its entries and changes its picture. Double-click and
 * Return report a folder through slotFolderSelected. A press followed by a long enough move starts
 * a drag of the item's file URL. An entering URI-list drag remembers the current item, hovering
 * over one item restarts a timer whose timeout opens it, and a drop shows what was dropped where.
 */
#include "DirectoryView.h"

#include "Directory.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "vkMessageBox.h"
#include "vkWholeNameToolTip.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace {

// How long a drag must stay over one item before openFolder opens it.
constexpr int autoOpenDelayMs = 750;
const QString uriListType = QStringLiteral("text/uri-list");

struct SharedPictures {
    QPixmap folderLocked = tvcNetworkPictures::folderLocked();
    QPixmap folderClosed = tvcNetworkPictures::folderClosed();
    QPixmap folderOpen = tvcNetworkPictures::folderOpen();
    QPixmap fileNormal = tvcNetworkPictures::file();
};

// Made by the first view; pixmaps cannot outlive the application, so they go with it.
std::optional<SharedPictures>& sharedPictures() {
    static std::optional<SharedPictures> pictures;
    return pictures;
}

// Later views find the pictures already made and return. The post routine runs when the
// application object goes away, so the pixmaps are freed while the GUI still exists; the accessors
// return null after that.
void makeSharedPictures() {
    if (sharedPictures())
        return;
    sharedPictures().emplace();
    qAddPostRoutine([] { sharedPictures().reset(); });
}

// The URIs of a text/uri-list as they were sent, comment lines left out.
QStringList receivedUris(const QMimeData& data) {
    QStringList uris;
    const QList<QByteArray> lines = data.data(uriListType).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            uris << QString::fromUtf8(line);
    }
    return uris;
}

int depthOf(const QTreeWidgetItem* item) {
    // Top-level items have depth 0, and their children have depth 1.
    int depth = 0;
    for (const QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent())
        ++depth;
    return depth;
}

} // namespace

DirectoryView::DirectoryView(QWidget* parent, const char* name, bool sdo)
    : QTreeWidget(parent), m_dirsOnly(sdo), m_autoopenTimer(new QTimer(this)) {
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    makeSharedPictures();
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { slotFolderSelected(item); });
    connect(this, &QTreeWidget::itemExpanded, this, &DirectoryView::onItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &DirectoryView::onItemCollapsed);
    setAcceptDrops(true);
    // Drag events reach the viewport, so it must accept drops as well as the view.
    viewport()->setAcceptDrops(true);
    // The timer is a child of the view and goes with it. Only the drag handlers and openFolder
    // start or stop it.
    connect(m_autoopenTimer, &QTimer::timeout, this, &DirectoryView::openFolder);
    setColumnCount(1);
    setHeaderLabels({tvcTr("Name")});
    setIndentation(20);
    setRootIsDecorated(true);
    vkWholeNameToolTip(*this);
}

DirectoryView::~DirectoryView() = default;

const QPixmap* DirectoryView::folderLocked() {
    return sharedPictures() ? &sharedPictures()->folderLocked : nullptr;
}

const QPixmap* DirectoryView::folderClosed() {
    return sharedPictures() ? &sharedPictures()->folderClosed : nullptr;
}

const QPixmap* DirectoryView::folderOpen() {
    return sharedPictures() ? &sharedPictures()->folderOpen : nullptr;
}

const QPixmap* DirectoryView::fileNormal() {
    return sharedPictures() ? &sharedPictures()->fileNormal : nullptr;
}

void DirectoryView::onItemExpanded(QTreeWidgetItem* item) {
    if (auto* dir = dynamic_cast<Directory*>(item))
        dir->setOpen(true);
}

void DirectoryView::onItemCollapsed(QTreeWidgetItem* item) {
    // An unreadable directory is only ever closed by its own failed opening.
    auto* dir = dynamic_cast<Directory*>(item);
    if (dir != nullptr && dir->isReadable())
        dir->setOpen(false);
}

QString DirectoryView::itemPath(const QTreeWidgetItem* item) {
    if (item == nullptr)
        return QString();
    // Example: "user" under "home" under "/" gives "home/user", then "/home/user". The top-level
    // text is joined without a slash because it is already a full path.
    QString path = item->text(0);
    for (const QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) {
        if (p->parent() != nullptr)
            path = p->text(0) + QLatin1Char('/') + path;
        else
            path = p->text(0) + path;
    }
    return path;
}

QString DirectoryView::getSelectedPath() const {
    return itemPath(currentItem());
}

void DirectoryView::setDir(const QString& path) {
    QTreeWidgetItem* first = topLevelItem(0);
    if (first == nullptr)
        return;
    // Every item but the first top-level one is closed, Directory items through setOpen so that
    // their picture changes too. Children already read stay.
    for (QTreeWidgetItemIterator it(this); *it != nullptr; ++it) {
        if (*it == first)
            continue;
        if (auto* dir = dynamic_cast<Directory*>(*it))
            dir->setOpen(false);
        else
            (*it)->setExpanded(false);
    }

    // Each part is looked for among the shown children of the item the previous part reached, so a
    // missing part stops the walk instead of landing on a same-named folder elsewhere in the tree.
    QTreeWidgetItem* reached = first;
    // Empty parts are dropped: "home//user/" gives "home" and "user". The first top-level item
    // must already be open, or the first part finds no match.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QTreeWidgetItem* match = nullptr;
        // An unreadable directory stays closed after setOpen(true), so the walk stops at it.
        if (reached->isExpanded()) {
            for (int i = 0; i < reached->childCount() && match == nullptr; ++i) {
                if (reached->child(i)->text(0) == part)
                    match = reached->child(i);
            }
        }
        if (match == nullptr)
            return; // the current item stays as it was
        if (auto* dir = dynamic_cast<Directory*>(match))
            dir->setOpen(true);
        else
            match->setExpanded(true);
        reached = match;
    }
    setCurrentItem(reached);
    scrollToItem(reached);
}

void DirectoryView::slotFolderSelected(QTreeWidgetItem* item) {
    // Only a directories-only view reports folders, and only for Directory items. The path has a
    // trailing slash below the top level.
    if (item == nullptr || !m_dirsOnly)
        return;
    if (auto* dir = dynamic_cast<Directory*>(item))
        emit folderSelected(dir->absolutePath());
}

void DirectoryView::openFolder() {
    // Stopped first, so each hover opens at most once.
    m_autoopenTimer->stop();
    QTreeWidgetItem* item = itemOf(m_dropItem);
    // The hovered item may have been removed, leaving the index invalid, or may be open already;
    // in either case nothing happens.
    if (item == nullptr || item->isExpanded())
        return;
    if (auto* dir = dynamic_cast<Directory*>(item))
        dir->setOpen(true);
    else
        item->setExpanded(true);
    viewport()->update(visualItemRect(item));
}

QTreeWidgetItem* DirectoryView::itemOf(const QPersistentModelIndex& index) const {
    return index.isValid() ? itemFromIndex(index) : nullptr;
}

int DirectoryView::markerZoneEnd(const QTreeWidgetItem* item) const {
    // Example: column at 0, indentation 20, depth 1, root decorated gives 0 + 20 * (1 + 1) = 40,
    // so x up to 40 counts as the marker area.
    return header()->sectionViewportPosition(0) + indentation() * (depthOf(item) + (rootIsDecorated() ? 1 : 0));
}

void DirectoryView::mousePressEvent(QMouseEvent* event) {
    // The base class runs first, so selection and opening by the marker happen as usual.
    QTreeWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    const QTreeWidgetItem* item = itemAt(at);
    if (item == nullptr)
        return;
    // A press on the open marker only opens or closes the item.
    if (at.x() > markerZoneEnd(item) || at.x() < header()->sectionViewportPosition(0)) {
        // Only such a press may start a drag, and its position is where the drag distance is
        // measured from.
        m_pressPos = at;
        m_mousePressed = true;
    }
}

void DirectoryView::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared so that later moves with no press pending start nothing.
    m_mousePressed = false;
    // The item view finishes its click (selection, clicked signal) on the release.
    QTreeWidget::mouseReleaseEvent(event);
}

void DirectoryView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_mousePressed)
        return;
    // While the sum of the x and y offsets stays within the platform's drag distance, the press is
    // still a click.
    if ((m_pressPos - event->position().toPoint()).manhattanLength() <= QApplication::startDragDistance())
        return;
    // Cleared first, so one press starts at most one drag.
    m_mousePressed = false;
    startDrag(m_pressPos);
}

std::unique_ptr<QMimeData> DirectoryView::uriListFor(const QTreeWidgetItem* item) {
    if (item == nullptr)
        return nullptr;
    const QString path = itemPath(item);
    // The path is checked on disk again, because the tree is read once and may no longer match the
    // disk.
    if (!QFileInfo::exists(path))
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    // A file URL, so that any program the item is dropped on finds the local path.
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

void DirectoryView::startDrag(const QPoint& at) {
    const QTreeWidgetItem* item = itemAt(at);
    std::unique_ptr<QMimeData> data = uriListFor(item);
    if (!data)
        return;
    const QString path = itemPath(item);
    QDrag drag(viewport());
    drag.setMimeData(data.release()); // the drag owns it from here
    // execDrag returns only when the drag ends, and only a move brings up a message naming the
    // path.
    if (execDrag(drag) == Qt::MoveAction) {
        vkMessageBox box(QMessageBox::Information, tvcTr("Drag source"), tvcTr("Delete ") + path, this);
        box.addAnswer(tvcTr("Not implemented"), 0);
        box.ask(0);
    }
}

Qt::DropAction DirectoryView::execDrag(QDrag& drag) {
    // All three actions are offered, with copy as the default drop action.
    return drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void DirectoryView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasFormat(uriListType)) {
        event->ignore();
        return;
    }
    // Taken, or the view would see no move, leave or drop of this drag.
    event->accept();
    // Remembered so that a drag that leaves can give the current item back.
    m_oldCurrent = currentIndex();
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
        m_dropItem = indexFromItem(item);
        m_autoopenTimer->start(autoOpenDelayMs);
    }
}

void DirectoryView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(uriListType)) {
        event->ignore();
        return;
    }
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // Over empty space the hover is forgotten and the timer stopped, so nothing opens.
    if (item == nullptr) {
        event->ignore();
        m_autoopenTimer->stop();
        m_dropItem = QPersistentModelIndex();
        return;
    }
    // The current item follows the pointer to show the target.
    setCurrentItem(item);
    event->accept();
    // The timer restarts only when the pointer reaches another item, so it fires after 750 ms over
    // the same one.
    if (item != itemOf(m_dropItem)) {
        m_autoopenTimer->stop();
        m_dropItem = indexFromItem(item);
        m_autoopenTimer->start(autoOpenDelayMs);
    }
    if (event->proposedAction() == Qt::MoveAction || event->proposedAction() == Qt::LinkAction)
        event->acceptProposedAction();
}

void DirectoryView::dragLeaveEvent(QDragLeaveEvent*) {
    m_autoopenTimer->stop();
    m_dropItem = QPersistentModelIndex();
    // The item that was current when the drag entered is restored if it still exists.
    if (QTreeWidgetItem* old = itemOf(m_oldCurrent))
        setCurrentItem(old);
}

void DirectoryView::dropEvent(QDropEvent* event) {
    // Stopped before any check, so no folder opens after a drop.
    m_autoopenTimer->stop();
    if (!event->mimeData()->hasFormat(uriListType)) {
        event->ignore();
        return;
    }
    const QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item == nullptr) {
        event->ignore();
        return;
    }
    QString report;
    switch (event->dropAction()) {
    case Qt::CopyAction:
        report = tvcTr("Copy");
        break;
    case Qt::LinkAction: // taken with the action unchanged, like a move
        report = tvcTr("Link");
        break;
    case Qt::MoveAction:
        report = tvcTr("Move");
        break;
    default:
        report = tvcTr("Unknown");
        break;
    }
    // The report lists the action, a blank line, one received URI per line, then "To" and the
    // target's path.
    report += QStringLiteral("\n\n");
    for (const QString& uri : receivedUris(*event->mimeData()))
        report += uri + QLatin1Char('\n');
    report += tvcTr("\nTo\n\n   %1").arg(itemPath(item));
    event->accept();
    vkMessageBox box(QMessageBox::Information, tvcTr("Drop target"), report, this);
    box.addAnswer(tvcTr("Not implemented"), 0);
    box.ask(0);
}

void DirectoryView::keyPressEvent(QKeyEvent* event) {
    QTreeWidget::keyPressEvent(event);
    // Return and keypad Enter both report the current item after the base class has handled the
    // key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        slotFolderSelected(currentItem());
}
