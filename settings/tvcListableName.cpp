/*
 * Converts the name to UTF-8 and asks krnOptionsEngine whether it is listable; on refusal, shows
 * that engine's explanation as a warning titled like the dialog.
 */
#include "tvcListableName.h"

#include "krnOptionsEngine.h"
#include "tvcUtf8.h"
#include "vkMessageBox.h"

bool tvcIsListable(QWidget* dialog, const QString& name) {
    const std::string text = tvc::utf8(name);
    if (krnOptionsEngine::isListableName(text))
        return true;
    vkMessageBox::inform(dialog, QMessageBox::Warning, dialog->windowTitle(),
                         QString::fromUtf8(krnOptionsEngine::unlistableNameMessage(text).c_str()));
    return false;
}
