#pragma once

#include "frmPurgeSalvageBaseImpl.h"
#include "tvcConventions.h"

// The salvage dialog: restores the selected deleted files or all of them.
class frmSalvage : public frmPurgeSalvageBaseImpl {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmSalvage(krnPurgeSalvageThread* thread);
    ~frmSalvage() override;

    // Showing turns the zero-size box on and reads the list.
    void setVisible(bool visible) override;
    virtual void Refresh();

public slots:
    void PushButton_Subdirectories_clicked() override;
    void PushButton_All_clicked() override;
    void PushButton_File_clicked() override;
    void onItemChanged() override;
    void OnStateChanged(int state) override;
};
