/*
 * Each confirm helper hands its texts and buttons to the implementation's doConfirmation with a
 * fixed kind, so a derived class needs to override only that one method.
 */
#include "IConfirm.h"

#include <utility>

int IConfirm::confirmCritical(std::string message, std::string caption, int buttons) {
    return doConfirmation(std::move(message), std::move(caption), KindCritical, buttons);
}

int IConfirm::confirmWarning(std::string message, std::string caption, int buttons) {
    return doConfirmation(std::move(message), std::move(caption), KindWarning, buttons);
}

int IConfirm::confirmInformation(std::string message, std::string caption, int buttons) {
    return doConfirmation(std::move(message), std::move(caption), KindInformation, buttons);
}

// A question goes on as KindQuestion; which icon it gets is up to the implementation.
int IConfirm::confirmQuestion(std::string message, std::string caption, int buttons) {
    return doConfirmation(std::move(message), std::move(caption), KindQuestion, buttons);
}
