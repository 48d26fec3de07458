#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmPurgeSalvageBase;
}

// The generated form shared by the purge and the salvage dialog: the directory,
// the 15-column deleted-file list, the "Do not show 0 size files." box and the
// File, All, Subdirectories and Close buttons.
class frmPurgeSalvageBase : public QDialog {
    Q_OBJECT
public:
    explicit frmPurgeSalvageBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                 Qt::WindowFlags flags = {});
    ~frmPurgeSalvageBase() override;

public slots:
    virtual void PushButton_Close_clicked() = 0;
    virtual void PushButton_Subdirectories_clicked() = 0;
    virtual void PushButton_All_clicked() = 0;
    virtual void PushButton_File_clicked() = 0;
    virtual void onItemChanged() = 0;
    virtual void OnStateChanged(int state) = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmPurgeSalvageBase> ui;
};
