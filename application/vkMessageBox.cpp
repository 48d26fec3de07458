#include "vkMessageBox.h"

#include "tvcTr.h"
#include "tvcWrapLabel.h"
#include "vkModal.h"
#include "vkScrollTallText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

vkMessageBox::vkMessageBox(Icon icon, const QString& caption, const QString& text, QWidget* parent)
    : QMessageBox(icon, caption, text, NoButton, parent) {
    // The texts carry names of files, folders and objects from the network or the
    // disk; Qt's automatic format would render a name such as "<font size=7>x" as markup.
    setTextFormat(Qt::PlainText);
    // QMessageBox's own label breaks a word longer than its widest line only until the
    // label is next laid out, then cuts it off. This label takes its place in the grid,
    // under its name; QMessageBox keeps its own, hidden, with the same text.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    QLabel* own = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    Q_ASSERT(grid != nullptr && own != nullptr);
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(own), &row, &column, &rows, &columns);
    m_text = new tvcWrapLabel(text, this);
    m_text->setAlignment(own->alignment());
    m_text->setTextInteractionFlags(own->textInteractionFlags());
    m_text->setContentsMargins(own->contentsMargins());
    own->hide();
    own->setObjectName(QStringLiteral("qt_msgbox_label_unused"));
    m_text->setObjectName(QStringLiteral("qt_msgbox_label"));
    grid->addWidget(m_text, row, column, rows, columns);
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

void vkMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    fitText();
}

bool vkMessageBox::event(QEvent* event) {
    // QMessageBox sizes itself again on every layout request, by its own hidden label.
    if (event->type() == QEvent::LayoutRequest)
        return QDialog::event(event);
    return QMessageBox::event(event);
}

void vkMessageBox::fitText() {
    // Once the text scrolls, the box keeps the size it was given for it.
    if (m_text->parentWidget() != this) {
        adjustPosition(parentWidget());
        return;
    }
    // QMessageBox's own measures: one line up to half the screen (at most 500), then
    // wrapped lines, never wider than the screen less 480 (at most 1000).
    const QRect screen = this->screen()->availableGeometry();
    const int widest = screen.width() <= 1024 ? screen.width() : qMin(screen.width() - 480, 1000);
    const int oneLine = qMin(screen.width() / 2, 500);
    m_text->setWordWrap(false);
    layout()->activate();
    int width = layout()->totalMinimumSize().width();
    if (width > oneLine) {
        m_text->setWordWrap(true);
        layout()->activate();
        width = qMin(qMax(oneLine, layout()->totalMinimumSize().width()), widest);
    }
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    width = qMax(width, qMin(title.horizontalAdvance(windowTitle()) + 50, widest));
    // Nor is it taller than the screen: a text too long for it scrolls.
    vkScrollTallText(*m_text, width);
    layout()->activate();
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalMinimumSize().height();
    setFixedSize(width, height);
    adjustPosition(parentWidget());
}

void vkMessageBox::closeEvent(QCloseEvent* event) {
    // QMessageBox refuses to close without an escape button; here closing is an answer of its own.
    QDialog::closeEvent(event);
}
