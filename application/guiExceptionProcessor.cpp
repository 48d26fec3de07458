/*
 * Reports a bcpException: it is traced, then shown in the error dialog over the parent widget, or
 * written to standard error when no QApplication exists.
 */
#include "guiExceptionProcessor.h"

#include "CTrace.h"
#include "frmExceptionImpl.h"
#include "tvcConventions.h"
#include "vkModal.h"
#include "vkOverrideCursor.h"

#include <QApplication>

#include <cstdio>

guiExceptionProcessor::guiExceptionProcessor(QWidget* parent) : m_pParentWidget(parent) {
    CTrace::Debug("Create Instance of guiExceptionProcessor");
}

guiExceptionProcessor::~guiExceptionProcessor() {
    CTrace::Debug("Destroy Instance of guiExceptionProcessor");
}

void guiExceptionProcessor::ProcessException(bcpException exception) {
    vkOverrideCursor arrow(Qt::ArrowCursor);
    tvcTraceException(exception);
    // A plain QCoreApplication fails this cast as well, so a program without widgets also gets the
    // line on standard error.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        // Before the toolkit is up there is no dialog to show; the user still gets the description.
        std::fprintf(stderr, "%s\n", exception.getDescription().c_str());
        return;
    }
    frmExceptionImpl dialog(m_pParentWidget);
    dialog.setException(exception);
    vkModal::exec(dialog);
}
