#include "tvcTextLabel.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTextDocument>

QSize tvcTextLabel::sizeHint() const {
    if (const auto size = plainTextSize())
        return *size;
    return QLabel::sizeHint();
}

QSize tvcTextLabel::minimumSizeHint() const {
    if (const auto size = plainTextSize())
        return *size;
    return QLabel::minimumSizeHint();
}

bool tvcTextLabel::Measure::sameInputs(const Measure& other) const {
    return text == other.text && font == other.font && alignment == other.alignment && margin == other.margin &&
           indent == other.indent && frameWidth == other.frameWidth && contents == other.contents &&
           minimum == other.minimum;
}

std::optional<QSize> tvcTextLabel::plainTextSize() const {
    ensurePolished();
    const QString shown = text();
    // An empty label may hold no text at all, which QLabel sizes apart.
    if (shown.isEmpty() || wordWrap())
        return std::nullopt;
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
        return std::nullopt;
    // Selectable text is laid out by a text document, not by the font's metrics.
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        return std::nullopt;
    // With a buddy an '&' marks a shortcut and is not shown.
    if (buddy() && shown.contains(QLatin1Char('&')))
        return std::nullopt;

    Measure measure{shown, font(), alignment(), margin(), indent(), frameWidth(), contentsMargins(), minimumSize(), {}};
    if (m_measure && m_measure->sameInputs(measure))
        return m_measure->size;

    // The same extra space QLabel gives a text: the margin on every side, and an
    // indent toward the side the text is aligned to (a framed label indents by an 'x').
    const QFontMetrics metrics = fontMetrics();
    int horizontalExtra = 2 * measure.margin;
    int verticalExtra = horizontalExtra;
    int indentation = measure.indent;
    if (indentation < 0 && measure.frameWidth)
        indentation = metrics.horizontalAdvance(QLatin1Char('x')) - 2 * measure.margin;
    if (indentation > 0) {
        if (measure.alignment & (Qt::AlignLeft | Qt::AlignRight))
            horizontalExtra += indentation;
        if (measure.alignment & (Qt::AlignTop | Qt::AlignBottom))
            verticalExtra += indentation;
    }
    const QSize contentsExtra(measure.contents.left() + measure.contents.right(),
                              measure.contents.top() + measure.contents.bottom());
    const int flags = (measure.alignment & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
    const int width = 2000 - (horizontalExtra + contentsExtra.width());
    const QRect bounds = metrics.boundingRect(0, 0, width, 2000, flags, shown);

    measure.size = (QSize(bounds.width() + horizontalExtra, bounds.height() + verticalExtra) + contentsExtra)
                       .expandedTo(measure.minimum);
    m_measure = measure;
    return measure.size;
}

QRect tvcTextLabel::textRect(const QLabel& label) {
    QRect rect = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    int indentation = label.indent();
    if (indentation < 0 && label.frameWidth())
        indentation = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label.margin();
    if (indentation > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + indentation);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - indentation);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + indentation);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - indentation);
    }
    return rect;
}
