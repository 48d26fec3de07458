/*
 * Implements the rename dialog. The caller sets the clashing name, runs the dialog modally, then
 * reads the result code and the typed name. OK is enabled only while the typed text passes
 * isPlainFileName. This is checked again on every edit and on the click itself. Every button and
 * every way of closing ends the dialog through done with a Result value.
 */
#include "frmNewFileNameImpl.h"

#include "CTrace.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "ui_frmNewFileName.h"

frmNewFileNameImpl::frmNewFileNameImpl(QWidget* parent) : frmNewFileName(parent) {
    CTrace::Debug("Create instance of frmNewFileNameImpl");
    // The dialog is fixed at its natural size and cannot be resized.
    setFixedSize(sizeHint());
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    // The OK state is re-evaluated on every change to the text.
    connect(ui->lineEdit_FileName, &QLineEdit::textChanged, this, [this] { updateOkButton(); });
    // The line starts empty, so OK starts disabled.
    updateOkButton();
}

frmNewFileNameImpl::~frmNewFileNameImpl() = default;

void frmNewFileNameImpl::setFileName(const std::string& name) {
    m_FileName = name;
    const QString file = QString::fromStdString(name);
    ui->textLabel_Explain->setText(tvcTr("The file ") + file +
                                   tvcTr(" cannot be restored because another file named ") + file +
                                   tvcTr(" already exists in the directory"));
}

std::string frmNewFileNameImpl::getNewFileName() const {
    // toStdString converts to UTF-8.
    return ui->lineEdit_FileName->text().toStdString();
}

bool frmNewFileNameImpl::isPlainFileName(const QString& name) {
    // Example: "notes.txt" passes, while "..", "a/b", "C:x" and a name containing a NUL character
    // all fail.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           !name.contains(QChar(0));
}

void frmNewFileNameImpl::updateOkButton() {
    ui->pushButton_OK->setEnabled(isPlainFileName(ui->lineEdit_FileName->text()));
}

void frmNewFileNameImpl::onButtonOkClicked() {
    // The name is checked again at the click, so ResultOk is returned only with a plain name.
    if (isPlainFileName(ui->lineEdit_FileName->text()))
        done(ResultOk);
}

void frmNewFileNameImpl::onButtonSkipClicked() {
    done(ResultSkip);
}

void frmNewFileNameImpl::onButtonSkipAllClicked() {
    done(ResultSkipAll);
}

void frmNewFileNameImpl::onButtonAbortClicked() {
    done(ResultAbort);
}

void frmNewFileNameImpl::reject() {
    // QDialog::Rejected is 0, the same value as ResultOk, so closing the window must report
    // ResultSkip (1) instead.
    done(ResultSkip);
}
