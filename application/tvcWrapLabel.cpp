#include "tvcWrapLabel.h"

#include "tvcTextLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolTip>

namespace {

// A readable line, in average characters: QLabel's own first choice for wrapped text.
constexpr int kReadableLine = 80;
// The narrowest the label lets a layout make it, in average characters, when a word is longer.
constexpr int kShortLine = 20;

// QTextLayout takes a line separator, not a newline, for a line break.
QString forLayout(const QString& text) {
    QString copy = text;
    copy.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return copy;
}

} // namespace

tvcWrapLabel::tvcWrapLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

tvcWrapLabel::tvcWrapLabel(const QString& text, QWidget* parent) : tvcWrapLabel(parent) {
    setText(text);
}

QStringList tvcWrapLabel::wrappedLines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    const QString laidOut = forLayout(text);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(width, 1));
        QString piece = text.mid(line.textStart(), line.textLength());
        if (piece.endsWith(QLatin1Char('\n')))
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

QString tvcWrapLabel::plainToolTip(const QString& text) {
    const QFont font = QToolTip::font();
    const int width = kReadableLine * QFontMetrics(font).averageCharWidth();
    QStringList lines = wrappedLines(text, font, width);
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    // Markup, so the tool tip takes the escaped text as typed and keeps its spaces.
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

int tvcWrapLabel::widest() const {
    return qMax(minimumWidth(), kReadableLine * fontMetrics().averageCharWidth() + extra().width());
}

QSize tvcWrapLabel::extra() const {
    // The same room QLabel keeps: the margin on every side, the contents margins
    // and an indent toward the side the text is aligned to.
    int across = 2 * margin();
    int down = across;
    int indentation = indent();
    if (indentation < 0 && frameWidth())
        indentation = fontMetrics().horizontalAdvance(QLatin1Char('x')) - 2 * margin();
    if (indentation > 0) {
        if (alignment() & (Qt::AlignLeft | Qt::AlignRight))
            across += indentation;
        if (alignment() & (Qt::AlignTop | Qt::AlignBottom))
            down += indentation;
    }
    const QMargins contents = contentsMargins();
    return QSize(across + contents.left() + contents.right(), down + contents.top() + contents.bottom());
}

bool tvcWrapLabel::breaksWords(int width) const {
    if (!wordWrap() || text().isEmpty())
        return false;
    const int lineWidth = qMax(width, minimumWidth()) - extra().width();
    QTextLayout layout(forLayout(text()), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    bool overflows = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(lineWidth, 1));
        overflows = overflows || line.naturalTextWidth() > lineWidth;
    }
    layout.endLayout();
    return overflows;
}

QSize tvcWrapLabel::sizeHint() const {
    const QSize size = QLabel::sizeHint();
    if (!wordWrap() || size.width() <= widest())
        return size;
    return QSize(widest(), heightForWidth(widest()));
}

QSize tvcWrapLabel::minimumSizeHint() const {
    // QLabel's minimum is its longest word; this label can break a word anywhere.
    QSize size = QLabel::minimumSizeHint();
    if (!wordWrap())
        return size;
    const int shortLine = qMax(minimumWidth(), kShortLine * fontMetrics().averageCharWidth() + extra().width());
    size.setWidth(qMin(size.width(), shortLine));
    return size;
}

int tvcWrapLabel::heightForWidth(int width) const {
    // A layout may ask at a width it then cannot give: the label never grows past its maximum.
    width = qMin(width, maximumWidth());
    if (!breaksWords(width))
        return QLabel::heightForWidth(width);
    const int lineWidth = qMax(width, minimumWidth()) - extra().width();
    const int lines = int(wrappedLines(text(), font(), lineWidth).size());
    return qMax(lines * fontMetrics().lineSpacing() + extra().height(), minimumHeight());
}

void tvcWrapLabel::paintEvent(QPaintEvent* event) {
    if (!breaksWords(width())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = tvcTextLabel::textRect(*this);
    const QStringList lines = wrappedLines(text(), font(), area.width());
    const int lineHeight = fontMetrics().lineSpacing();
    const int height = int(lines.size()) * lineHeight;
    int top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += qMax((area.height() - height) / 2, 0);
    else if (alignment() & Qt::AlignBottom)
        top += qMax(area.height() - height, 0);
    QStyleOption option;
    option.initFrom(this);
    const int across = int(QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                                   alignment() & Qt::AlignHorizontal_Mask));
    const int flags = across | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs |
                      (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    for (const QString& line : lines) {
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), lineHeight), flags, option.palette,
                              isEnabled(), line, foregroundRole());
        top += lineHeight;
    }
}

// QLabel would select in its own, unbroken layout, which is not what is shown;
// a text broken inside a word is copied whole through the context menu instead.
void tvcWrapLabel::mousePressEvent(QMouseEvent* event) {
    if (breaksWords(width()))
        event->ignore();
    else
        QLabel::mousePressEvent(event);
}

void tvcWrapLabel::mouseMoveEvent(QMouseEvent* event) {
    if (breaksWords(width()))
        event->ignore();
    else
        QLabel::mouseMoveEvent(event);
}

void tvcWrapLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (breaksWords(width()))
        event->ignore();
    else
        QLabel::mouseReleaseEvent(event);
}
