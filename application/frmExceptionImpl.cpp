/*
 * The error dialog keeps a copy of the exception, and each show fills the label with the plain
 * description and the details view with escaped rich text before the base class shows the window.
 * The details button toggles the view through showDetails, which keeps m_detailsShown and the
 * button text in step and, once visible, moves the dialog up so the grown frame stays on the
 * screen.
 */
#include "frmExceptionImpl.h"

#include "tvcConventions.h"
#include "tvcTr.h"
#include "ui_frmException.h"
#include "vkScrollTallText.h"

#include <QLayout>
#include <QScreen>

frmExceptionImpl::frmExceptionImpl(QWidget* parent) : frmException(parent) {
    TVC_TRACE_METHOD();
    // Starts with the details hidden; the dialog is not visible yet, so no move happens.
    showDetails(false);
}

frmExceptionImpl::~frmExceptionImpl() {
    TVC_TRACE_METHOD();
}

void frmExceptionImpl::setException(const bcpException& exception) {
    m_exception = exception;
}

bcpException frmExceptionImpl::getException() const {
    return m_exception;
}

void frmExceptionImpl::showDetails(bool shown) {
    m_detailsShown = shown;
    ui->textErrorBrowser->setVisible(shown);
    ui->PushButton_Advanced->setText(shown ? tvcTr("&Details <<") : tvcTr("&Details >>"));
    if (!isVisible())
        return;
    // The details make the dialog taller downwards: it moves up as far as it must to stay on the screen.
    layout()->activate();
    const QRect screen = this->screen()->availableGeometry();
    // Pixels the frame reaches below the available area: a bottom of 1100 on a screen ending at
    // 1040 gives 60, so the dialog moves up 60, but never above the screen's top.
    const int below = frameGeometry().bottom() - screen.bottom();
    if (below > 0)
        move(x(), qMax(y() - below, screen.top()));
}

void frmExceptionImpl::PushButton_Advanced_clicked() {
    showDetails(!m_detailsShown);
}

void frmExceptionImpl::PushButton_Ok_clicked() {
    TVC_TRACE_METHOD();
    accept();
}

void frmExceptionImpl::setVisible(bool visible) {
    TVC_TRACE_METHOD();
    if (visible) {
        fill();
        // A description too long for the screen scrolls, with room kept for the details.
        const int details = m_detailsShown ? 0 : ui->textErrorBrowser->sizeHint().height() + 2 * layout()->spacing();
        vkScrollTallText(*ui->textErrorLabel, layout()->totalSizeHint().width(), details);
    }
    frmException::setVisible(visible);
}

QString frmExceptionImpl::codeText(int code) {
    // Widened to 64 bits so that negating INT_MIN cannot overflow; -255 gives "-FF".
    const qint64 value = code;
    return (value < 0 ? QStringLiteral("-") : QString()) + QString::number(value < 0 ? -value : value, 16).toUpper();
}

QString frmExceptionImpl::detailsText(const bcpException& e) {
    const auto escaped = [](const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); };
    return QStringLiteral("<b>Description : </b>") + escaped(e.getDescription()) + QStringLiteral("<br>") +
           QStringLiteral("<b>Code : </b>") + codeText(e.getCode()) + QStringLiteral("<br>") +
           QStringLiteral("<b>Build : </b>") + escaped(e.getBuild()) + QStringLiteral("<br>") +
           QStringLiteral("<b>File : </b>") + escaped(e.getFile()) + QStringLiteral("<br>") +
           QStringLiteral("<b>Line : </b>") + QString::number(e.getLine()) + QStringLiteral("<br>") +
           QStringLiteral("<b>Repository Version : </b>") + escaped(e.getRepositoryVersion()) + QStringLiteral("<br>");
}

void frmExceptionImpl::fill() {
    // The label shows plain text (its form says so), so the description needs no escaping there.
    ui->textErrorLabel->setText(QString::fromStdString(m_exception.getDescription()));
    ui->textErrorBrowser->setHtml(detailsText(m_exception));
}
