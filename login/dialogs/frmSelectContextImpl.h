#pragma once

#include "absConnection.h"
#include "frmSelectContext.h"
#include "guiExceptionProcessor.h"
#include "guiLoginEngineHolder.h"
#include "tvcConventions.h"

#include <list>
#include <string>

class guiLoginEngine;

// Lets the user pick one of the contexts that the directory-server lookup of a
// user name found. Whoever shows it fills the list and hands over the records
// first; the pick goes into the login dialog's context field, and the tree of
// the record with that context into its tree field. It is hidden, not deleted,
// between lookups.
class frmSelectContextImpl : public frmSelectContext, public guiLoginEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmSelectContextImpl(guiLoginEngine* engine);
    ~frmSelectContextImpl() override;

    void setContextList(const std::list<absConnection>& contexts);
    std::list<absConnection> getContextList() const;

    // Applies the tree of the first record whose context is exactly the text;
    // a record without a known tree leaves the tree field as it is.
    void setTreeByContext(const std::string& context);

    // Showing leaves the list and the records as the caller filled them.
    void setVisible(bool visible) override;

public slots:
    void pushButton_Select_clicked() override;
    void pushButton_Close_clicked() override;
    void onListViewContextSelectionChanged() override;
    void onListViewContextDoubleClicked(QTreeWidgetItem* item) override;

private:
    // Puts the entry's context, then its tree, into the login dialog, and closes.
    void applyAndClose(const QTreeWidgetItem* item);

    std::list<absConnection> m_ContextList;
    guiLoginEngine* m_pEngine; // not owned
};
