// The labels that show names and messages: a name or a message of ordinary
// length is laid out exactly as QLabel lays it out, one longer than the label is
// shortened (a name) or broken inside its words (a message), and the text itself
// is never changed.
#include "tvcNameLabel.h"
#include "tvcToolTip.h"
#include "tvcWrapLabel.h"

#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The tool tip the label shows when the pointer comes to rest on it, as plain text.
QString hoverToolTip(QLabel& label) {
    const QString text = tvctest::hoverToolTip(&label, label.rect().center(), 1500);
    QToolTip::hideText();
    return text;
}

} // namespace

TEST(NameLabel, aNameThatFitsIsShownAndSizedAsQLabelDoesIt) {
    for (const QString& name : {QStringLiteral("readme.txt"), QStringLiteral("alice.Sales.Acme"),
                                QStringLiteral("<b>old.txt"), QStringLiteral("Name\tWith tab")}) {
        SCOPED_TRACE(name.toStdString());
        QLabel expected;
        expected.setTextFormat(Qt::PlainText);
        expected.setText(name);
        tvcNameLabel label(name);
        EXPECT_EQ(label.sizeHint(), expected.sizeHint());
        EXPECT_EQ(label.minimumSizeHint(), expected.minimumSizeHint());
        label.resize(label.sizeHint());
        EXPECT_EQ(label.shownText(), name);
    }
}

TEST(NameLabel, aLongNameIsShortenedInTheMiddleAndWholeInItsToolTip) {
    const QString names[] = {
        repeated(QStringLiteral("Quarterly_reports_"), 9),
        QStringLiteral("<b>") + repeated(QStringLiteral("markup_is_shown_as_typed_"), 6) + QStringLiteral("</b>"),
        QStringLiteral("USERS:home\\alice\\") + repeated(QStringLiteral("up\\"), 40),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new tvcNameLabel(name);
        layout->addWidget(label);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // The window takes no more room than a long name needs.
        EXPECT_LT(window.width(), label->fontMetrics().horizontalAdvance(name));
        EXPECT_LE(label->sizeHint().width(), 40 * label->fontMetrics().averageCharWidth());
        EXPECT_EQ(label->text(), name);
        const QString shown = label->shownText();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(name.startsWith(shown.left(shown.indexOf(QChar(0x2026)))));
        EXPECT_TRUE(name.endsWith(shown.mid(shown.indexOf(QChar(0x2026)) + 1)));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
        EXPECT_EQ(hoverToolTip(*label).toStdString(), name.toStdString());

        // Made wide enough, the label shows the whole name again, and no tool tip.
        window.resize(label->fontMetrics().horizontalAdvance(name) + 60, window.height());
        QTest::qWait(50);
        EXPECT_EQ(label->shownText(), name);
        EXPECT_TRUE(hoverToolTip(*label).isEmpty());
    }
}

TEST(WrapLabel, aMessageWhoseWordsFitIsSizedAsQLabelDoesIt) {
    const QString message = QStringLiteral("Are you sure you want to purge files from this directory? ") +
                            QStringLiteral("The files cannot be salvaged afterwards.");
    for (const QString& text : {QStringLiteral("Error"), message, repeated(message, 4)}) {
        SCOPED_TRACE(text.toStdString());
        QLabel expected;
        expected.setTextFormat(Qt::PlainText);
        expected.setWordWrap(true);
        expected.setText(text);
        tvcWrapLabel label(text);
        EXPECT_EQ(label.sizeHint(), expected.sizeHint());
        EXPECT_EQ(label.minimumSizeHint(), expected.minimumSizeHint());
        for (int width : {200, 430, 700})
            EXPECT_EQ(label.heightForWidth(width), expected.heightForWidth(width)) << width;
    }
}

TEST(WrapLabel, aPathLongerThanALineIsBrokenInsideItsWordsAndKeptWhole) {
    const QString path = QStringLiteral("USERS:home\\alice\\") + repeated(QStringLiteral("letters\\up\\"), 40);
    for (const QString& text :
         {path, QStringLiteral("The path [") + path + QStringLiteral("] leads out of its volume")}) {
        SCOPED_TRACE(text.toStdString());
        tvcWrapLabel label(text);
        const int line = label.fontMetrics().lineSpacing();
        // Asks for no more than a readable line, and can be made narrower still.
        EXPECT_LE(label.sizeHint().width(), 80 * label.fontMetrics().averageCharWidth());
        EXPECT_LE(label.minimumSizeHint().width(), 300);
        const QStringList lines = tvcWrapLabel::wrappedLines(text, label.font(), 300);
        EXPECT_GT(lines.size(), 3);
        EXPECT_EQ(lines.join(QString()), text);
        for (const QString& piece : lines)
            EXPECT_LE(label.fontMetrics().horizontalAdvance(piece.trimmed()), 300) << piece.toStdString();
        EXPECT_EQ(label.heightForWidth(300), int(lines.size()) * line);
        EXPECT_EQ(label.text(), text);
    }
}
