#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmConfirmationVOSA;
}

// The generated form of the credential-store confirmation: a headline, an
// explanation, the wizard button and the closing button. Its widgets are
// open to the map dialog, which sets them for the case at hand.
class frmConfirmationVOSA : public QDialog {
    Q_OBJECT
public:
    explicit frmConfirmationVOSA(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                 Qt::WindowFlags flags = {});
    ~frmConfirmationVOSA() override;

    std::unique_ptr<Ui::frmConfirmationVOSA> ui;

public slots:
    virtual void onPushButton_OK_Cancel() = 0;

protected slots:
    virtual void languageChange();
};
