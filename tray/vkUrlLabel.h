#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

// A label that acts as a hyperlink: a pointing hand over it, an underlined
// font, and a signal for each mouse button released over it.
class vkUrlLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setURL)
public:
    explicit vkUrlLabel(QWidget* parent = nullptr, const char* name = nullptr);
    // Shows the text, or the address when the text is null.
    vkUrlLabel(const QString& url, const QString& text, QWidget* parent = nullptr, const char* name = nullptr);
    ~vkUrlLabel() override;

    QString url() const { return m_URL; }
    bool isUnderline() const { return m_Underline; }

public slots:
    void setUnderline();
    void setUnderline(bool underline);
    void setFont(const QFont& font);
    // Replaces the address; the text shown stays.
    void setURL(const QString& url);

signals:
    void enteredURL();
    void enteredURL(const QString& url);
    void leftURL();
    void leftURL(const QString& url);
    void leftClickedURL();
    void leftClickedURL(const QString& url);
    void rightClickedURL();
    void rightClickedURL(const QString& url);
    void middleClickedURL();
    void middleClickedURL(const QString& url);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_URL;
    bool m_Underline = true;
};
