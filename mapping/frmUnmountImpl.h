#pragma once

#include "absMntEntryList.h"
#include "frmUnmount.h"
#include "guiExceptionProcessor.h"
#include "guiMountEngineHolder.h"
#include "tvcConventions.h"

#include <QIcon>

// The disconnect dialog: lists the workstation's mappings and removes the
// selected ones, forgetting them as start-up mappings too. A mapping that a
// process still works in opens the list of those processes instead.
class frmUnmountImpl : public frmUnmount, public guiMountEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmUnmountImpl(guiMountEngine* engine);
    ~frmUnmountImpl() override;

    // Showing reloads the list first.
    void setVisible(bool visible) override;

    void ClearGUIMountsList();
    void ReinitGUIMountsList();
    bool isAnyMountSelected();
    absMntEntryList getSelectedMounts();
    // Opens the list of the processes that keep the mount point busy.
    void ProcessFSBusyException(const QString& mountPoint);

public slots:
    void ListViewMounts_SelectionChanged() override;
    void Refresh_Timer() override;
    void onBrowse() override;
    void onUnmount() override;
    void onUnmapDoubleClicked(QTreeWidgetItem* item) override;

private:
    QIcon m_rowIcon;
};
