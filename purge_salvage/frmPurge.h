#pragma once

#include "frmPurgeSalvageBaseImpl.h"
#include "tvcConventions.h"

// The purge dialog: purges the selected deleted files, all of them, or all of
// them in the directory and its subdirectories, each after a question.
class frmPurge : public frmPurgeSalvageBaseImpl {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmPurge(krnPurgeSalvageThread* thread);
    ~frmPurge() override;

    // Showing turns the zero-size box on and reads the list.
    void setVisible(bool visible) override;
    virtual void Refresh();

public slots:
    void PushButton_Subdirectories_clicked() override;
    void PushButton_All_clicked() override;
    void PushButton_File_clicked() override;
    void onItemChanged() override;
    void OnStateChanged(int state) override;

private:
    // "&Yes" goes on; "&No" and Escape start nothing.
    bool confirmPurge(const char* question);
};
