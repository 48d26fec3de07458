/*
 * Shows a confirmation as a modal message box: the kind picks the icon, the button flags pick up
 * to four labelled answers in table order, and the flag of the pressed button is returned.
 */
#include "guiConfirm.h"

#include "tvcConventions.h"
#include "tvcTr.h"
#include "vkMessageBox.h"
#include "vkOverrideCursor.h"

namespace {

QMessageBox::Icon iconOfKind(int kind) {
    switch (kind) {
    case IConfirm::KindInformation:
    case IConfirm::KindQuestion: // a question shows the information sign, not a question mark
        return QMessageBox::Information;
    case IConfirm::KindWarning:
        return QMessageBox::Warning;
    case IConfirm::KindCritical:
        return QMessageBox::Critical;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonText {
    int flag;
    const char* text;
};

// The table follows the flags' value order, so it decides both which buttons survive the limit and
// their order in the box.
constexpr ButtonText buttonTexts[] = {
    {IConfirm::ButtonOk, N_("&OK")},       {IConfirm::ButtonCancel, N_("&Cancel")},
    {IConfirm::ButtonYes, N_("&Yes")},     {IConfirm::ButtonNo, N_("&No")},
    {IConfirm::ButtonSkip, N_("&Skip")},   {IConfirm::ButtonSkipAll, N_("Skip &All")},
    {IConfirm::ButtonRetry, N_("&Retry")}, {IConfirm::ButtonAbort, N_("Abort")},
};

constexpr int maximumButtons = 4;

} // namespace

guiConfirm::guiConfirm() {
    TVC_TRACE_METHOD();
}

int guiConfirm::doConfirmation(std::string message, std::string caption, int kind, int buttons) {
    TVC_TRACE_METHOD();
    // The arrow cursor replaces any wait cursor while the user answers.
    vkOverrideCursor arrow(Qt::ArrowCursor);
    vkMessageBox box(iconOfKind(kind), QString::fromStdString(caption), QString::fromStdString(message));
    int shown = 0;
    for (const ButtonText& button : buttonTexts) {
        // Flags after the fourth set one are dropped: Yes|No|Skip|SkipAll|Retry shows Yes, No,
        // Skip and Skip All.
        if ((buttons & button.flag) != 0 && shown < maximumButtons) {
            box.addAnswer(tvcTr(button.text), button.flag);
            ++shown;
        }
    }
    return box.ask(ButtonCancel);
}
