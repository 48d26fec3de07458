#pragma once

#include <QDialog>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class frmSelectContext;
}

// The generated form of the chooser of a user lookup's contexts: the logo and
// an instruction, the list of contexts, and the Select and Close buttons.
class frmSelectContext : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectContext(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = {});
    ~frmSelectContext() override;

    // The list the code that shows the chooser fills.
    QTreeWidget* listView_Context() const;

public slots:
    virtual void pushButton_Select_clicked();
    virtual void pushButton_Close_clicked();
    virtual void onListViewContextSelectionChanged();
    virtual void onListViewContextDoubleClicked(QTreeWidgetItem* item);

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmSelectContext> ui;
};
