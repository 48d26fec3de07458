#pragma once

#include "frmNewFileName.h"

#include <QString>

#include <string>

// Asks for a new name when a salvaged file would clash with an existing one.
// Run modally; its result says what to do with the file.
class frmNewFileNameImpl : public frmNewFileName {
    Q_OBJECT
public:
    enum Result : int { ResultOk = 0, ResultSkip = 1, ResultSkipAll = 2, ResultAbort = 3 };

    explicit frmNewFileNameImpl(QWidget* parent);
    ~frmNewFileNameImpl() override;

    // The clashing file's name, shown in the explanation; the typed name stays.
    void setFileName(const std::string& name);
    std::string getFileName() const { return m_FileName; }
    // What the user typed, as UTF-8.
    std::string getNewFileName() const;

    // A name that can only name a file of the directory itself: not empty, not
    // "." or "..", without "/", "\" or ":" (which would reach other directories or volumes).
    static bool isPlainFileName(const QString& name);

public slots:
    void onButtonOkClicked() override;
    void onButtonSkipClicked() override;
    void onButtonSkipAllClicked() override;
    void onButtonAbortClicked() override;
    // Closing the window or Escape skips the file: it must not count as OK with whatever the line holds.
    void reject() override;

private:
    void updateOkButton();

    std::string m_FileName;
};
