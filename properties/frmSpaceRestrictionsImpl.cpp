/*
 * Gives the space-restriction dialog its behaviour on top of the property engine. Showing reads
 * the restriction from the business engine, keeps it in m_Restriction and checks the matching
 * radio button. The buttons switch the line edit between a fixed label and the editable kilobyte
 * number. On OK the choice is checked and stored through the business engine, and the property
 * dialog is told to show the new value.
 */
#include "frmSpaceRestrictionsImpl.h"

#include "frmBREPropertyImpl.h"
#include "guiTEPropertyEngine.h"
#include "krnTEPropertyEngine.h"
#include "tvcDirectory.h"
#include "tvcTr.h"
#include "ui_frmSpaceRestrictions.h"

#include <cmath>
#include <cstdio>

frmSpaceRestrictionsImpl::frmSpaceRestrictionsImpl(guiTEPropertyEngine* anEngine)
    : frmSpaceRestrictions(nullptr, nullptr, false, {}), guiTEPropertyEngineHolder(anEngine),
      guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
}

frmSpaceRestrictionsImpl::~frmSpaceRestrictionsImpl() {
    TVC_TRACE_METHOD();
}

void frmSpaceRestrictionsImpl::setVisible(bool visible) {
    if (visible) {
        absSpaceRestriction restriction;
        // The restriction is filled in place; if the read throws, neither the buttons nor the base
        // setVisible are reached.
        getguiTEPropertyEngine()->getkrnTEPropertyEngine()->obtainSpaceRestriction(restriction);
        setRestriction(restriction);
    }
    frmSpaceRestrictions::setVisible(visible);
}

void frmSpaceRestrictionsImpl::setRestriction(absSpaceRestriction aRestriction) {
    // Assigned before any button is checked, because setChecked emits toggled and
    // updateRestrictionInput takes the number from getRestriction.
    m_Restriction = aRestriction;
    if (m_Restriction.isFullyLimited()) {
        ui->radioButton_FullR->setChecked(true);
        ui->LineEdit_InputR->setEnabled(false);
        ui->LineEdit_InputR->setText(tvcTr("Full Restriction"));
    } else if (m_Restriction.isUnlimited()) {
        ui->radioButton_NoR->setChecked(true);
        ui->LineEdit_InputR->setEnabled(false);
        ui->LineEdit_InputR->setText(tvcTr("No Restriction"));
    } else {
        ui->radioButton_InputR->setChecked(true);
        ui->LineEdit_InputR->setEnabled(true);
        ui->LineEdit_InputR->setText(formatKb(m_Restriction.getMaxInKb()));
    }
}

QString frmSpaceRestrictionsImpl::formatKb(double aKiloBytes) {
    char buffer[512] = {};
    // The value is rounded to a whole number with no exponent, so 1536.6 shows as 1537; even the
    // largest double has 309 digits, so it fits the buffer.
    std::snprintf(buffer, sizeof(buffer), "%.0f", aKiloBytes);
    return QString::fromLatin1(buffer);
}

void frmSpaceRestrictionsImpl::updateRestrictionInput() {
    if (ui->radioButton_FullR->isChecked()) {
        ui->LineEdit_InputR->setEnabled(false);
        ui->LineEdit_InputR->setText(tvcTr("Full Restriction"));
    } else if (ui->radioButton_NoR->isChecked()) {
        ui->LineEdit_InputR->setEnabled(false);
        ui->LineEdit_InputR->setText(tvcTr("No Restriction"));
    } else {
        ui->LineEdit_InputR->setEnabled(true);
        // Going back to the number button shows the last value read, not text typed earlier.
        ui->LineEdit_InputR->setText(formatKb(getRestriction().getMaxInKb()));
    }
}

void frmSpaceRestrictionsImpl::radioButton_FullR_stateChanged(int) {
    updateRestrictionInput();
}

void frmSpaceRestrictionsImpl::radioButton_NoR_stateChanged(int) {
    updateRestrictionInput();
}

void frmSpaceRestrictionsImpl::radioButton_InputR_stateChanged(int) {
    updateRestrictionInput();
}

void frmSpaceRestrictionsImpl::onLineEdit_InputR_Changed() {}

// The dialog is closed, not only hidden: a hidden window stays the toolkit's window with
// the keyboard when no window manager takes it away, and the next showing would not take
// the keys back.
void frmSpaceRestrictionsImpl::onPushButton_Cancel_Clicked() {
    close();
}

void frmSpaceRestrictionsImpl::refreshPropertyForm() {
    // Has the property dialog read the restriction again, so it shows what was just stored.
    getguiTEPropertyEngine()->getPropertyForm()->reinitSpaceRestriction();
}

void frmSpaceRestrictionsImpl::onPushButton_OK_Clicked() {
    TVC_TRACE_METHOD();
    try {
        krnTEPropertyEngine* engine = getguiTEPropertyEngine()->getkrnTEPropertyEngine();
        if (ui->radioButton_NoR->isChecked()) {
            // No restriction is stored by removing the entry's restriction rather than by writing
            // a limit.
            engine->removeSpaceRestriction();
        } else if (ui->radioButton_FullR->isChecked()) {
            engine->modifySpaceRestriction(absSpaceRestriction::theFullRestriction());
        } else {
            bool isNumber = false;
            // Surrounding spaces are ignored and the whole text must parse: " 2048 " gives 2048,
            // "1e3" gives 1000, and "2k" fails.
            const double limit = ui->LineEdit_InputR->text().trimmed().toDouble(&isNumber);
            // A limit is a finite, non-negative number of kilobytes; anything else never reaches the server.
            if (!isNumber || !std::isfinite(limit) || limit < 0.0)
                TVC_THROW(tvcTrUtf8("Restriction must be a number"), 0);
            absSpaceRestriction restriction;
            restriction.setMaxInKb(limit);
            engine->modifySpaceRestriction(restriction);
        }
        // The refresh and the close come only after the store succeeded.
        refreshPropertyForm();
        close();
    } catch (const BFS::tvcDirectory::Exception& e) {
        ProcessException(e);
        close();
        Guarded([this] { refreshPropertyForm(); });
    } catch (const bcpException& e) {
        // Any other error is shown and the dialog stays open with the choice as entered.
        ProcessException(e);
    }
}
