#pragma once

#include "frmContext.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"
#include "vkBDAPTreeSource.h"

#include <QString>

class guiLoginEngine;
class vkBDAPTreeView;

// Lets the user choose a container of the tree named in the login dialog
// (organizations, organizational units, countries, domains, localities) and
// puts its canonical name into the login dialog's context field. A tree that
// is not named or cannot be reached is reported and the picker stays hidden.
class frmContextImpl : public frmContext, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmContextImpl(guiLoginEngine* engine);
    ~frmContextImpl() override;

    // Showing checks that the tree can be reached first; hiding resets the tree view.
    void setVisible(bool visible) override;

    void setTreeName(const QString& treeName) { m_TreeName = treeName; }
    QString getTreeName() const { return m_TreeName; }
    vkBDAPTreeSource* getTreeSource() { return &m_TreeSource; }
    vkBDAPTreeView* getTreeView() const;

public slots:
    void onBDAPTreeViewSelectionChanged() override;
    void onPushButtonCancelClicked() override;
    void onPushButtonOkClicked() override;

private:
    // Resolves and probes the tree and sets the view up; throws when the tree cannot be used.
    void prepareTree();
    void resetTreeView();

    vkBDAPTreeSource m_TreeSource;
    QString m_TreeName = QStringLiteral("QDS");
};
