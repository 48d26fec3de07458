/*
 * Local directory chooser. Shown with an empty tree, it adds one top-level Directory row per root
 * from QDir::drives and opens the root when it is the only one; hiding empties the tree. Ok emits
 * the current item's path only when that item is a Directory, then accepts.
 */
#include "frmSelectDirectoryImpl.h"

#include "Directory.h"
#include "DirectoryView.h"
#include "ui_frmSelectDirectory.h"

#include <QDir>

frmSelectDirectoryImpl::frmSelectDirectoryImpl(const char* name, bool modal, Qt::WindowFlags flags)
    : frmSelectDirectory(nullptr, name, modal, flags) {
    CTrace::Debug("<frmSelectDirectoryImpl::frmSelectDirectoryImpl>");
}

frmSelectDirectoryImpl::~frmSelectDirectoryImpl() {
    CTrace::Debug("<frmSelectDirectoryImpl::~frmSelectDirectoryImpl>");
}

DirectoryView* frmSelectDirectoryImpl::directoryView() const {
    return ui->LocalDirectoryView;
}

void frmSelectDirectoryImpl::setDir(const QString& path) {
    ui->LocalDirectoryView->setDir(path);
}

void frmSelectDirectoryImpl::setVisible(bool visible) {
    if (!visible) {
        frmSelectDirectory::setVisible(false);
        // The tree is read anew at every showing.
        ui->LocalDirectoryView->clear();
        return;
    }
    if (ui->LocalDirectoryView->topLevelItemCount() == 0) {
        // On Unix this is the single root "/"; on Windows it has one entry per drive.
        const QFileInfoList drives = QDir::drives();
        Directory* first = nullptr;
        for (const QFileInfo& drive : drives) {
            auto* item = new Directory(ui->LocalDirectoryView, drive.filePath()); // owned by the view
            if (first == nullptr)
                first = item;
        }
        // With one root, such as "/", it opens at once; with several, the user expands them, and
        // with none nothing is opened.
        if (first != nullptr && drives.size() <= 1)
            first->setOpen(true);
    }
    // Shown only after filling, so the first paint already has the rows.
    frmSelectDirectory::setVisible(true);
}

void frmSelectDirectoryImpl::accept() {
    CTrace::Debug("frmSelectDirectoryImpl::accept()");
    // Only a directory can be a mount point; with a file or nothing current, nothing goes back.
    const auto* directory = dynamic_cast<const Directory*>(ui->LocalDirectoryView->currentItem());
    // A file row or no current item gives an empty path: no signal is sent, but the dialog still
    // accepts and closes.
    const QString path = directory != nullptr ? ui->LocalDirectoryView->getSelectedPath() : QString();
    if (!path.isEmpty())
        emit onDirectorySelected(path);
    frmSelectDirectory::accept();
}
