#pragma once

#include <QTranslator>

// Serves the texts of the generated forms (uic looks them up through the
// application's translators) from the gettext domain of the system's own
// texts, so that one catalogue translates everything the user reads.
// A text the catalogue does not know is left to the translators after it,
// among them the toolkit's own for its built-in texts.
class tvcGettextTranslator : public QTranslator {
    Q_OBJECT
public:
    explicit tvcGettextTranslator(QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
