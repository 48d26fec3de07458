#pragma once

#include "frmProcessList.h"
#include "guiExceptionProcessor.h"
#include "guiMountEngineHolder.h"
#include "tvcConventions.h"

#include <string>

class QTreeWidgetItem;

// The list of the processes that keep a mapping busy. Kill and Kill all end
// the chosen processes with the kill signal; a process that cannot be ended
// keeps its row and its error is shown.
class frmProcessListImpl : public frmProcessList, public guiMountEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmProcessListImpl(guiMountEngine* engine);
    ~frmProcessListImpl() override;

    // The mapping the listed processes use; a kill first checks that the
    // process still uses it. Empty: only the process's name is checked.
    void setMountPoint(const std::string& mountPoint);

    // Replaces the rows by the processes of a usage listing (owner, pid,
    // access flags, command on each line).
    void fillProcessList(const QString& listing);
    // Sends the kill signal to the row's process; throws when it cannot.
    void killProcess(QTreeWidgetItem* row);
    bool isAnyMountSelected();

public slots:
    void onListviewProcessesSelectionChanged() override;
    void onButtonKillAllClicked() override;
    void onButtonKillClicked() override;

private:
    void killRows(bool selectedOnly);

    std::string m_mountPoint;
};
