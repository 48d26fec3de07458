#pragma once

#include "frmConfirmationVOSA.h"
#include "guiExceptionProcessor.h"

// Says why mapping at start-up is not available and, where the map dialog
// wires it, offers the credential store's configuration wizard. Not modal;
// closing only hides it.
class frmConfirmationVOSAImpl : public frmConfirmationVOSA, public guiExceptionProcessor {
    Q_OBJECT
public:
    explicit frmConfirmationVOSAImpl(QWidget* parent);
    ~frmConfirmationVOSAImpl() override;

public slots:
    void onPushButton_OK_Cancel() override;
};
