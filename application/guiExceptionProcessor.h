#pragma once

#include "bcpException.h"

#include <exception>

class QWidget;

// Reports an exception to the user: the error trace line and the error dialog,
// run modally over the processor's parent widget under an arrow cursor.
// GUI objects derive from it and route the failures of their slots here.
class guiExceptionProcessor {
public:
    explicit guiExceptionProcessor(QWidget* parent);
    virtual ~guiExceptionProcessor();
    guiExceptionProcessor(const guiExceptionProcessor&) = delete;
    guiExceptionProcessor& operator=(const guiExceptionProcessor&) = delete;

    // Returns when the user has closed the error dialog.
    virtual void ProcessException(bcpException exception);

    // Runs a slot's work and hands a bcpException it raises to ProcessException;
    // the slot then ends normally, keeping what the work changed before the throw.
    template <class Work> void Guarded(Work&& work) {
        try {
            work();
        } catch (const bcpException& e) {
            ProcessException(e);
        }
    }

protected:
    QWidget* getExceptionParent() const { return m_pParentWidget; }

private:
    QWidget* m_pParentWidget; // not owned
};
