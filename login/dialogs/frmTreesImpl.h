#pragma once

#include "frmTrees.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"

#include <QString>

#include <list>
#include <memory>
#include <string>

class frmSLPWarningImpl;
class guiLoginEngine;

// Lists the directory trees the workstation is logged in to and those a
// network scan finds, each name once whatever its letter case, and puts the
// chosen one into the login dialog's tree field. Every opening lists afresh.
class frmTreesImpl : public frmTrees, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmTreesImpl(guiLoginEngine* engine);
    ~frmTreesImpl() override;

    // Showing refills the list first.
    void setVisible(bool visible) override;

    void reinitGUITreesList();
    void clearGUITreesList();
    // The selected tree's name; empty when none is selected.
    QString getSelectedTree();
    // Hands the selected tree to the login dialog and closes; nothing without a selection.
    void SelectTree();
    QString getTreeNameByServerName(const QString& aServerName);

    bool getScanTrees() const { return m_ScanTrees; }
    void setScanTrees(bool value) { m_ScanTrees = value; }
    bool getListConnectedTrees() const { return m_ListConnectedTrees; }
    void setListConnectedTrees(bool value) { m_ListConnectedTrees = value; }

    // The duplicate filter: names are kept and compared upper-cased.
    void clearTreeNames();
    bool containsTreeName(const std::string& name) const;
    void addTreeName(const std::string& name);
    void addTreeNames(const std::list<std::string>& names);

    frmSLPWarningImpl* getSLPWarning() const { return m_pSLPWarning.get(); }

public slots:
    void ListViewTrees_SelectionChanged() override;
    void ListViewTrees_DoubleClicked(QTreeWidgetItem* item) override;
    void onSelect() override;

private:
    void addTree(const std::string& name);

    bool m_ScanTrees = true;
    std::unique_ptr<frmSLPWarningImpl> m_pSLPWarning;
    bool m_ListConnectedTrees = true;
    std::list<std::string> m_TreeNames;
};
