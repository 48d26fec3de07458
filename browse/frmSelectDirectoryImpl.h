#pragma once

#include "frmSelectDirectory.h"
#include "tvcConventions.h"

#include <QString>

class DirectoryView;

// The chooser of the map dialog's local mount point: a tree of the local file
// system, read anew each time the chooser is shown. Ok hands the current
// directory on through onDirectorySelected; Close hands nothing on.
class frmSelectDirectoryImpl : public frmSelectDirectory {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    // A top-level window.
    frmSelectDirectoryImpl(const char* name, bool modal, Qt::WindowFlags flags);
    ~frmSelectDirectoryImpl() override;

    // Opens the tree down to the path and makes the item reached current.
    void setDir(const QString& path);
    DirectoryView* directoryView() const;

    // Showing builds and opens "/" when the tree is empty; hiding empties the tree.
    void setVisible(bool visible) override;

public slots:
    void accept() override;

signals:
    // The directory accepted as the mount point, without a trailing slash.
    void onDirectorySelected(const QString& path);
};
