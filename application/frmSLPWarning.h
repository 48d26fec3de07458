#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmSLPWarning;
}

// The generated form of the service-location warning: why scanning found
// nothing, in two frames of which one is shown, with buttons that start the
// system configuration tool on the matching module.
class frmSLPWarning : public QDialog {
    Q_OBJECT
public:
    explicit frmSLPWarning(QWidget* parent = nullptr);
    ~frmSLPWarning() override;

public slots:
    virtual void pushButton_Close_clicked() = 0;
    virtual void pushButton_Install_SLP_clicked() = 0;
    virtual void pushButton_Enable_SLP_clicked() = 0;
    virtual void pushButton_SLP_Conf_clicked() = 0;
    virtual void pushButton_Firewall_Conf_clicked() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmSLPWarning> ui;
};
