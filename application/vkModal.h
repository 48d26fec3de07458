#pragma once

#include <functional>

class QDialog;

// Every modal dialog of the system runs through here, so that a test can answer
// it from inside its modal loop the way a user would (press a button, type,
// close the window) and see exactly what the user would see.
class vkModal {
public:
    using Answer = std::function<void(QDialog&)>;

    // Runs the dialog modally and returns its result code. When an answer is
    // installed it is called once, as soon as the dialog's modal loop runs.
    static int exec(QDialog& dialog);

    // Installs an answer for the lifetime of the object; the previous one comes back afterwards.
    class ScopedAnswer {
    public:
        explicit ScopedAnswer(Answer answer);
        ~ScopedAnswer();
        ScopedAnswer(const ScopedAnswer&) = delete;
        ScopedAnswer& operator=(const ScopedAnswer&) = delete;

    private:
        Answer m_previous;
    };

private:
    static Answer& answer();
};
