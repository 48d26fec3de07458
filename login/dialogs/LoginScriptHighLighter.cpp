/*
 * Colours each line in passes, later ones overwriting earlier ones: black for everything, then
 * numbers, keywords, quoted texts and finally comment lines. Every colour setter and keyword
 * editor stores its change and rehighlights the whole document at once. The keyword list starts
 * with the script commands given in the constructor.
 */
#include "LoginScriptHighLighter.h"

#include "tvcConventions.h"

#include <QRegularExpression>
#include <QTextEdit>

LoginScriptHighLighter::LoginScriptHighLighter(QTextEdit* textEdit)
    : QSyntaxHighlighter(textEdit->document()), m_keywords{"MAP",           "ATTACH",     "BREAK",    "CONTEXT",
                                                           "DISPLAY",       "DRIVE",      "EXIT",     "FDISPLAY",
                                                           "FIRE",          "GOTO",       "IF",       "THEN",
                                                           "LASTLOGINTIME", "NO_DEFAULT", "PAUSE",    "PROFILE",
                                                           "SCRIPT_SERVER", "SET",        "SET_TIME", "SHIFT",
                                                           "TERM",          "TREE",       "WRITE",    "ON",
                                                           "OFF",           "END",        "INCLUDE"},
      m_keywordColor(Qt::blue), m_commentColor(Qt::gray), m_stringColor(Qt::darkGreen), m_numberColor(Qt::red) {
    TVC_TRACE_METHOD();
}

LoginScriptHighLighter::~LoginScriptHighLighter() {
    TVC_TRACE_METHOD();
}

void LoginScriptHighLighter::highlightBlock(const QString& text) {
    setCurrentBlockState(highlightParagraph(text, previousBlockState()));
}

void LoginScriptHighLighter::colour(int start, int length, const QColor& color) {
    setFormat(start, length, color);
}

int LoginScriptHighLighter::highlightParagraph(const QString& text, int /*endStateOfLastPara*/) {
    colour(0, text.length(), Qt::black);

    // A decimal point with at least one digit after it is required: "1.5" and ".5" match, while
    // "15" and "1." do not.
    static const QRegularExpression number(QStringLiteral("\\d*\\.\\d+"));
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        colour(match.capturedStart(), match.capturedLength(), m_numberColor);
    }

    if (!m_keywords.isEmpty()) {
        // Each keyword becomes its own group, so MAP and ATTACH give (MAP)|(ATTACH), and the whole
        // is group 1 of the full pattern; words go in unescaped, so regex characters in an added
        // word act as pattern syntax.
        const QString alternation =
            m_keywords.size() == 1 ? m_keywords.first() : "(" + m_keywords.join(QStringLiteral(")|(")) + ")";
        // A keyword counts only between non-word characters or at the line start, ignoring case:
        // in "if x then", both words match, but MAPPED does not, because MAP must be followed by a
        // non-word character.
        const QRegularExpression keyword("(?:\\W+|(?:^\\W*))(" + alternation + ")\\W",
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
        // The editor hands over a line without its end; the line end still ends
        // a keyword, as a blank would.
        const QString line = text + QLatin1Char(' ');
        int from = 0;
        while (from < line.length()) {
            const auto match = keyword.match(line, from);
            if (!match.hasMatch())
                break;
            // Only group 1, the keyword itself, is coloured; the separators around it keep their
            // earlier colour.
            colour(match.capturedStart(1), match.capturedLength(1), m_keywordColor);
            // The character that ends one keyword may start the next.
            from = match.capturedStart() + match.capturedLength() - 1;
        }
    }

    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    // Quoted texts come after keywords, so a keyword inside quotes ends up in the string colour;
    // an unclosed quote colours nothing.
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        colour(match.capturedStart(), match.capturedLength(), m_stringColor);
    }

    // The whole line is recoloured regardless of earlier passes; the REM forms need the trailing
    // blank, so "REMARKS" or a bare "REM" is not a comment.
    if (text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('*')) ||
        text.startsWith(QLatin1String("REM "), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("REMARK "), Qt::CaseInsensitive))
        colour(0, text.length(), m_commentColor);
    return 0;
}

void LoginScriptHighLighter::setKeywordColor(const QColor& color) {
    m_keywordColor = color;
    rehighlight();
}

void LoginScriptHighLighter::setCommentColor(const QColor& color) {
    m_commentColor = color;
    rehighlight();
}

void LoginScriptHighLighter::setStringColor(const QColor& color) {
    m_stringColor = color;
    rehighlight();
}

void LoginScriptHighLighter::setNumberColor(const QColor& color) {
    m_numberColor = color;
    rehighlight();
}

void LoginScriptHighLighter::clearKeywords() {
    m_keywords.clear();
    rehighlight();
}

void LoginScriptHighLighter::removeKeyword(const QString& word) {
    // removeAll matches case-sensitively, although keyword matching in the text ignores case.
    m_keywords.removeAll(word);
    rehighlight();
}

void LoginScriptHighLighter::addKeyword(const QString& word) {
    m_keywords.append(word);
    rehighlight();
}

void LoginScriptHighLighter::addKeywords(const QStringList& words) {
    m_keywords.append(words);
    rehighlight();
}
