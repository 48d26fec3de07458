#pragma once

#include <QColor>
#include <QStringList>
#include <QSyntaxHighlighter>

class QTextEdit;

// Colours a login script while it is edited: keywords, comment lines, quoted
// texts and decimal numbers. Each line is coloured on its own; nothing carries
// over from one line to the next. Only colours change, never the font.
class LoginScriptHighLighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit LoginScriptHighLighter(QTextEdit* textEdit);
    ~LoginScriptHighLighter() override;

    // Colours one line; the returned state is always 0.
    int highlightParagraph(const QString& text, int endStateOfLastPara);

    QColor getKeywordColor() const { return m_keywordColor; }
    void setKeywordColor(const QColor& color);
    QColor getCommentColor() const { return m_commentColor; }
    void setCommentColor(const QColor& color);
    QColor getStringColor() const { return m_stringColor; }
    void setStringColor(const QColor& color);
    QColor getNumberColor() const { return m_numberColor; }
    void setNumberColor(const QColor& color);

    const QStringList& getKeywords() const { return m_keywords; }
    void clearKeywords();
    // Removes every occurrence of the word.
    void removeKeyword(const QString& word);
    void addKeyword(const QString& word);
    void addKeywords(const QStringList& words);

protected:
    void highlightBlock(const QString& text) override;

private:
    void colour(int start, int length, const QColor& color);

    QStringList m_keywords;
    QColor m_keywordColor;
    QColor m_commentColor;
    QColor m_stringColor;
    QColor m_numberColor;
};
