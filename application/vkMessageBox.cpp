#include "vkMessageBox.h"

#include "tvcTr.h"
#include "vkModal.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

vkMessageBox::vkMessageBox(Icon icon, const QString& caption, const QString& text, QWidget* parent)
    : QMessageBox(icon, caption, text, NoButton, parent) {
    // The texts carry names of files, folders and objects from the network or the
    // disk; Qt's automatic format would render a name such as "<font size=7>x" as markup.
    setTextFormat(Qt::PlainText);
}

QAbstractButton* vkMessageBox::addAnswer(const QString& text, int answer) {
    // ActionRole keeps the box from picking a default or an escape button by itself. The
    // button stays auto-default, so once it has the focus Return presses it, not the default.
    QPushButton* button = addButton(text, ActionRole);
    m_answers[button] = answer;
    return button;
}

int vkMessageBox::ask(int noButtonAnswer) {
    // A box with a single button only tells something: Return and Enter press that button.
    const QList<QAbstractButton*> all = buttons();
    if (all.size() == 1 && defaultButton() == nullptr)
        setDefaultButton(qobject_cast<QPushButton*>(all.front()));
    vkModal::exec(*this);
    const auto found = m_answers.find(clickedButton());
    return found == m_answers.end() ? noButtonAnswer : found->second;
}

void vkMessageBox::inform(QWidget* parent, Icon icon, const QString& caption, const QString& text) {
    vkMessageBox box(icon, caption, text, parent);
    box.addAnswer(tvcTr("&OK"), 0);
    box.ask(0);
}

void vkMessageBox::keyPressEvent(QKeyEvent* event) {
    // QMessageBox would press whatever it guesses is the escape button.
    if (event->matches(QKeySequence::Cancel)) {
        reject();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void vkMessageBox::closeEvent(QCloseEvent* event) {
    // QMessageBox refuses to close without an escape button; here closing is an answer of its own.
    QDialog::closeEvent(event);
}
