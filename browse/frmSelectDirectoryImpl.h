#pragma once

#include "frmSelectDirectory.h"
#include "tvcConventions.h"

#include <QString>

class DirectoryView;
class frmMountImpl;

// The chooser of the map dialog's local mount point: a tree of the local file
// system, read anew each time the chooser is shown. Ok hands the current
// directory back to the map dialog; Close hands nothing back.
class frmSelectDirectoryImpl : public frmSelectDirectory {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    // A top-level window; the map dialog is not owned.
    frmSelectDirectoryImpl(frmMountImpl* mountForm, const char* name, bool modal, Qt::WindowFlags flags);
    ~frmSelectDirectoryImpl() override;

    // Throws the -777 assertion when there is none.
    frmMountImpl* getMountForm() const;
    // Opens the tree down to the path and makes the item reached current.
    void setDir(const QString& path);
    DirectoryView* directoryView() const;

    // Showing builds and opens "/" when the tree is empty; hiding empties the tree.
    void setVisible(bool visible) override;

public slots:
    void accept() override;

private:
    frmMountImpl* m_MountForm; // not owned
};
