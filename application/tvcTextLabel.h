#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <optional>

// A label that lays its text out once to size itself. QLabel works out its two
// size hints from three layouts of the text, one per width it tries; a plain
// text that never wraps comes out the same size from all three, and a form
// with a hundred labels spends most of its construction shaping the same
// strings again. Anything else (wrapped or rich text, pictures, a mnemonic
// for a buddy) is measured by QLabel itself.
class tvcTextLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where QLabel lays out and paints the text of a label: inside the margin, less the indent
    // toward each side the text is aligned to.
    static QRect textRect(const QLabel& label);

private:
    // The size of a plain one-layout text, or nothing when QLabel must measure.
    std::optional<QSize> plainTextSize() const;

    // Everything the size of a plain text depends on, with the size it gave.
    struct Measure {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        int margin;
        int indent;
        int frameWidth;
        QMargins contents;
        QSize minimum;
        QSize size;

        bool sameInputs(const Measure& other) const;
    };
    mutable std::optional<Measure> m_measure;
};
