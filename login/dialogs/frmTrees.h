#pragma once

#include <QDialog>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class frmTrees;
}

// The generated form of the tree picker: the logo and an instruction, the
// list of trees, and the Select and Close buttons.
class frmTrees : public QDialog {
    Q_OBJECT
public:
    explicit frmTrees(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});
    ~frmTrees() override;

public slots:
    virtual void ListViewTrees_SelectionChanged() = 0;
    virtual void ListViewTrees_DoubleClicked(QTreeWidgetItem* item) = 0;
    virtual void onSelect() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmTrees> ui;
};
