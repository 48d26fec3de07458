#pragma once

#include <QMessageBox>

#include <map>

class QAbstractButton;
class tvcWrapLabel;

// The one message box of the system. Its buttons carry the answers the caller
// wants back; a box closed without a button (Escape, the window's close button)
// answers what the caller names for that case, and no button is pressed for the
// user behind their back. A box with a single button makes it the default, so
// Return and Enter press it; with more, the caller chooses the default, if any.
// Return presses the focused button, which is the default when the box opens
// (the first button when there is none) and whatever Tab moves the focus to.
// It runs through vkModal, so tests can answer it.
// Its text is plain text, never markup: it so often carries a name from the network;
// and it wraps inside a path too long for a line, and scrolls when even so it would
// be taller than the screen, so the box stays on the screen.
class vkMessageBox : public QMessageBox {
    Q_OBJECT
public:
    vkMessageBox(Icon icon, const QString& caption, const QString& text, QWidget* parent = nullptr);

    // Adds a button, left to right in call order, that answers `answer`.
    QAbstractButton* addAnswer(const QString& text, int answer);

    // Runs the box modally; the answer of the pressed button, or noButtonAnswer.
    int ask(int noButtonAnswer);

    // A box with one "&OK" button, for telling the user something.
    static void inform(QWidget* parent, Icon icon, const QString& caption, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Sizes the box as QMessageBox does, with the label that wraps anywhere.
    void fitText();

    tvcWrapLabel* m_text = nullptr;
    std::map<const QAbstractButton*, int> m_answers;
};
