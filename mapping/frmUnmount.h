#pragma once

#include <QDialog>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class frmUnmount;
}

// The generated form of the disconnect dialog: the mappings of the
// workstation with Browse, Disconnect and Close.
class frmUnmount : public QDialog {
    Q_OBJECT
public:
    explicit frmUnmount(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~frmUnmount() override;

public slots:
    virtual void ListViewMounts_SelectionChanged() = 0;
    virtual void Refresh_Timer() = 0;
    virtual void onBrowse() = 0;
    virtual void onUnmount() = 0;
    virtual void onUnmapDoubleClicked(QTreeWidgetItem* item) = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmUnmount> ui;
};
