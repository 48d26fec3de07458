#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

// A label for a plain text that wraps: a message or an error that carries a
// name or a path. QLabel wraps only between words, so one long path with no
// space would widen its window past the screen; this label breaks such a word
// where its line ends, and never asks for more than a readable line width (or
// its minimum width, when that is more). A text whose words all fit is shown
// and laid out exactly as QLabel does it, selection included, and so is any text
// while word wrap is turned off; the text itself (text()) is never changed.
class tvcWrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit tvcWrapLabel(QWidget* parent = nullptr);
    explicit tvcWrapLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // The lines a text takes in that font at that width, broken between words
    // where it can and inside a word where it must.
    static QStringList wrappedLines(const QString& text, const QFont& font, int width);

    // A tool tip that shows the text as typed (never as markup), broken into
    // lines no wider than a readable line, so it stays on the screen.
    static QString plainToolTip(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The widest line the label asks for.
    int widest() const;
    // Room the label keeps around its text, across and down.
    QSize extra() const;
    // Whether QLabel's own layout at that label width leaves a word wider than its line.
    bool breaksWords(int width) const;
};
