// The colours of script lines as the editor shows them: each character of a
// line is read back from the text layout and written as one letter,
// K keyword, C comment, S quoted text, N number, . plain (black).
#include "LoginScriptHighLighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

char letterOf(const QColor& color) {
    if (color == QColor(Qt::blue))
        return 'K';
    if (color == QColor(Qt::gray))
        return 'C';
    if (color == QColor(Qt::darkGreen))
        return 'S';
    if (color == QColor(Qt::red))
        return 'N';
    if (color == QColor(Qt::black))
        return '.';
    return '?';
}

std::string coloursOf(QTextEdit& edit, const QString& line) {
    edit.setPlainText(line);
    const QTextBlock block = edit.document()->firstBlock();
    std::string letters(static_cast<size_t>(line.size()), '-'); // '-' would be a character nobody coloured
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        for (int i = range.start; i < range.start + range.length && i < line.size(); ++i)
            letters[static_cast<size_t>(i)] = letterOf(range.format.foreground().color());
    return letters;
}

struct LineCase {
    const char* line;
    const char* colours;
};

class HighlightedLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(HighlightedLine, coloursEachPartOfTheLine) {
    QTextEdit edit;
    LoginScriptHighLighter highlighter(&edit);
    const QString line = QString::fromUtf8(GetParam().line);
    EXPECT_EQ(coloursOf(edit, line), GetParam().colours) << GetParam().line;
}

const LineCase lineCases[] = {
    {"MAP ROOT", "KKK....."},
    {"map root", "KKK....."},
    {"; MAP ROOT", "CCCCCCCCCC"},
    {"REM MAP ROOT", "CCCCCCCCCCCC"},
    {"remark WRITE \"x\"", "CCCCCCCCCCCCCCCC"},
    {"* 1.5", "CCCCC"},
    {"  REM MAP ROOT", "......KKK....."},
    {"REMARKS", "......."},
    {"WRITE \"v 1.5\"", "KKKKK.SSSSSSS"},
    {"1.5", "NNN"},
    {".5", "NN"},
    {"15", ".."},
    {"x 2.25 y", "..NNNN.."},
    {"PAUSE END X", "KKKKK.KKK.."},
    {"SETUP X", "......."},
    {"SET_TIME X", "KKKKKKKK.."},
    {"(write)", ".KKKKK."},
    {"EXIT", "KKKK"},
    {"IF X THEN", "KK...KKKK"},
    {"NOMAP MAPS", ".........."},
    {"\"a\" 1 \"b\"", "SSS...SSS"},
};

INSTANTIATE_TEST_SUITE_P(Table, HighlightedLine, ::testing::ValuesIn(lineCases));

TEST(LoginScriptHighLighter, linesAreColouredOneByOne) {
    QTextEdit edit;
    LoginScriptHighLighter highlighter(&edit);
    edit.setPlainText("WRITE \"open\nMAP x\"");
    // The quote left open on the first line does not reach into the second.
    const QTextBlock second = edit.document()->firstBlock().next();
    ASSERT_TRUE(second.isValid());
    const auto formats = second.layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.first().start, 0);
    EXPECT_EQ(formats.first().format.foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(second.userState(), 0);
}

TEST(LoginScriptHighLighter, keywordListCanBeChanged) {
    QTextEdit edit;
    LoginScriptHighLighter highlighter(&edit);
    EXPECT_EQ(highlighter.getKeywords().size(), 27);

    highlighter.clearKeywords();
    EXPECT_EQ(coloursOf(edit, "MAP ROOT"), "........");

    highlighter.addKeyword("ROOT"); // one word alone is the whole pattern
    EXPECT_EQ(coloursOf(edit, "MAP ROOT"), "....KKKK");

    highlighter.addKeywords({"MAP", "ROOT"});
    highlighter.removeKeyword("ROOT"); // every occurrence goes
    EXPECT_EQ(coloursOf(edit, "MAP ROOT"), "KKK.....");
}

TEST(LoginScriptHighLighter, changedColoursApplyAtOnce) {
    QTextEdit edit;
    LoginScriptHighLighter highlighter(&edit);
    edit.setPlainText("MAP");
    highlighter.setKeywordColor(Qt::red);
    EXPECT_EQ(highlighter.getKeywordColor(), QColor(Qt::red));
    const auto formats = edit.document()->firstBlock().layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.first().format.foreground().color(), QColor(Qt::red));
    // Only colours: the font of the edit stays.
    EXPECT_FALSE(formats.first().format.hasProperty(QTextFormat::FontWeight));
}

} // namespace
