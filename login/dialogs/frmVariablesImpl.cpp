/*
 * Backs the variables dialog with the login dialog's login script. The setters and getters only
 * touch the four line edits. Ok copies their text into the script and then closes. Cancel closes
 * without copying.
 */
#include "frmVariablesImpl.h"

#include "absLoginObject.h"
#include "frmLoginImpl.h"
#include "guiLoginEngine.h"
#include "ui_frmVariables.h"

// The dialog has no parent. The engine is kept through the holder, and Ok later uses it to reach
// the login dialog.
frmVariablesImpl::frmVariablesImpl(guiLoginEngine* engine) : frmVariables(nullptr), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    setguiLoginEngine(engine);
}

frmVariablesImpl::~frmVariablesImpl() {
    TVC_TRACE_METHOD();
}

void frmVariablesImpl::setVariable2(const QString& value) {
    TVC_TRACE_METHOD();
    ui->LineEdit_variable2->setText(value);
}

void frmVariablesImpl::setVariable3(const QString& value) {
    TVC_TRACE_METHOD();
    ui->LineEdit_variable3->setText(value);
}

void frmVariablesImpl::setVariable4(const QString& value) {
    TVC_TRACE_METHOD();
    ui->LineEdit_variable4->setText(value);
}

void frmVariablesImpl::setVariable5(const QString& value) {
    TVC_TRACE_METHOD();
    ui->LineEdit_variable5->setText(value);
}

QString frmVariablesImpl::getVariable2() {
    TVC_TRACE_METHOD();
    return ui->LineEdit_variable2->text();
}

QString frmVariablesImpl::getVariable3() {
    TVC_TRACE_METHOD();
    return ui->LineEdit_variable3->text();
}

QString frmVariablesImpl::getVariable4() {
    TVC_TRACE_METHOD();
    return ui->LineEdit_variable4->text();
}

QString frmVariablesImpl::getVariable5() {
    TVC_TRACE_METHOD();
    return ui->LineEdit_variable5->text();
}

void frmVariablesImpl::setVisible(bool visible) {
    TVC_TRACE_METHOD();
    frmVariables::setVisible(visible);
}

void frmVariablesImpl::PushButton_Ok_Clicked() {
    TVC_TRACE_METHOD();
    // If any call in the lambda throws, the steps after it are skipped, close() among them, so the
    // dialog stays open with what was typed.
    Guarded([this] {
        // Reaching the login dialog through the engine builds it if it has not been asked for
        // before.
        absLoginScript& script = getguiLoginEngine()->getfrmLoginImpl()->getLoginObject().getLoginScript();
        // UTF-8 like every other text of the login request, so no character is lost.
        script.setVariable2(getVariable2().toStdString());
        script.setVariable3(getVariable3().toStdString());
        script.setVariable4(getVariable4().toStdString());
        script.setVariable5(getVariable5().toStdString());
        close();
    });
}

void frmVariablesImpl::PushButton_Cancel_Clicked() {
    TVC_TRACE_METHOD();
    // Nothing is written, so the script keeps whatever values it had.
    close();
}
