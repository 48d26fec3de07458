#pragma once

#include "IConfirm.h"

// Asks in a modal message box without parent, under an arrow cursor.
class guiConfirm : public IConfirm {
public:
    guiConfirm();
    virtual ~guiConfirm() = default;

    int doConfirmation(std::string message, std::string caption, int kind, int buttons) override;
};
