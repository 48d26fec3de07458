#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmProcessList;
}

// The generated form of the busy-process list: the processes that use a
// mapping, with Kill, Kill all and Close.
class frmProcessList : public QDialog {
    Q_OBJECT
public:
    explicit frmProcessList(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = {});
    ~frmProcessList() override;

public slots:
    virtual void onListviewProcessesSelectionChanged() = 0;
    virtual void onButtonKillAllClicked() = 0;
    virtual void onButtonKillClicked() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmProcessList> ui;
};
