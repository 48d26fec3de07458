#pragma once

#include "frmPurgeFile.h"
#include "guiExceptionProcessor.h"
#include "krnPurgeSalvageThreadHolder.h"
#include "tvcConventions.h"

#include <string>

class QCloseEvent;

// The progress dialog, modal while the worker runs an operation. Cancel, a close
// request and Escape all raise the worker's cancel flag; the dialog closes only
// once its owner allows it (on the worker's end message), so its modal loop
// never ends while the worker still runs.
class frmPurgeFileImpl : public frmPurgeFile, public guiExceptionProcessor, public krnPurgeSalvageThreadHolder {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    frmPurgeFileImpl(krnPurgeSalvageThread* thread, QWidget* parent);
    ~frmPurgeFileImpl() override;

    void setCloseAllowed(bool allowed) { m_bCloseAllowed = allowed; }
    bool isCloseAllowed() const { return m_bCloseAllowed; }
    void setCancelEnabled(bool enabled);
    // The text is UTF-8.
    void setProgressText(const std::string& text);

public slots:
    void PushButton_Cancel_clicked() override;
    // Escape: a cancel request while the operation runs, the usual close afterwards.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cancel();

    bool m_bCloseAllowed = true;
};
