#pragma once

#include <string>

// How business code asks the user a question. The texts are UTF-8; the answer is
// the flag of the button the user pressed.
class IConfirm {
public:
    // Button flags, which are also the answers. At most four buttons are shown,
    // in the order of the flags' values.
    enum Button : int {
        ButtonOk = 0x1,
        ButtonCancel = 0x2, // also the answer when the box is closed without a button
        ButtonYes = 0x4,
        ButtonNo = 0x8,
        ButtonSkip = 0x10,
        ButtonSkipAll = 0x20,
        ButtonRetry = 0x100,
        ButtonAbort = 0x200,
    };
    // Kinds choose the box's icon; any other value shows none.
    enum Kind : int { KindInformation = 1, KindWarning = 2, KindCritical = 4, KindQuestion = 8 };

    virtual int doConfirmation(std::string message, std::string caption, int kind, int buttons) = 0;
    virtual int confirmCritical(std::string message, std::string caption, int buttons);
    virtual int confirmWarning(std::string message, std::string caption, int buttons);
    virtual int confirmInformation(std::string message, std::string caption, int buttons);
    virtual int confirmQuestion(std::string message, std::string caption, int buttons);

protected:
    // Never deleted through this interface.
    ~IConfirm() = default;
};
