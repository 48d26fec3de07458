#include "vkModal.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

vkModal::Answer& vkModal::answer() {
    static Answer current;
    return current;
}

int vkModal::exec(QDialog& dialog) {
    if (const Answer current = answer()) {
        // A zero timer fires inside the dialog's own loop, after exec() has shown it.
        QPointer<QDialog> target(&dialog);
        QTimer::singleShot(0, &dialog, [target, current] {
            if (target)
                current(*target);
        });
    }
    return dialog.exec();
}

vkModal::ScopedAnswer::ScopedAnswer(Answer answer) : m_previous(std::move(vkModal::answer())) {
    vkModal::answer() = std::move(answer);
}

vkModal::ScopedAnswer::~ScopedAnswer() {
    vkModal::answer() = std::move(m_previous);
}
