#pragma once

#include "absTree.h"
#include "absValueConnectionHolder.h"
#include "frmChangePass.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"

class QCloseEvent;
class guiLoginEngine;

// Changes the directory password of the user logged in to one tree: checks the
// two new entries, changes the password through the login engine, keeps the
// credential store in step when it holds this user for the tree, and shows the
// tree's password policy on request. The password fields are empty whenever
// the dialog is shown or has been closed.
class frmChangePassImpl : public frmChangePass,
                          public guiLoginEngineHolder,
                          public absValueConnectionHolder,
                          public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmChangePassImpl(guiLoginEngine* engine);
    ~frmChangePassImpl() override;

    // The tree of the change, with the name of the user logged in to it; set before showing.
    void setTree(const absTree& tree) { m_Tree = tree; }
    absTree getTree() const { return m_Tree; }
    void clearPasswords();
    void setLanguageBanner();

    // Showing fills in the user, tree and context of the current tree first;
    // a failure there leaves the dialog hidden and goes to the caller.
    void setVisible(bool visible) override;

public slots:
    void PushButton_Ok_Clicked() override;
    void PushButton_Cancel_Clicked() override;
    void PushButton_Policy_Clicked() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillForTree();
    // Stores the new password when the credential store keeps this tree's user.
    void syncCredentialStore(const QString& newPassword);
    void showSecurityMessage(const QString& text);

    absTree m_Tree;
};
