#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmServerProperties;
}

// The generated form of a server's directory-server properties: time-outs,
// encryption mode, ports and certificate.
class frmServerProperties : public QDialog {
    Q_OBJECT
public:
    explicit frmServerProperties(QWidget* parent = nullptr);
    ~frmServerProperties() override;

public slots:
    virtual void radioButton_UnecryptedData_toggled(bool on) = 0;
    virtual void radioButton_EcryptedData_toggled(bool on) = 0;
    virtual void pushButton_OK_clicked() = 0;

protected slots:
    virtual void languageChange();

protected:
    // A translator installed or removed while the dialog exists sets its texts again.
    void changeEvent(QEvent* event) override;

    std::unique_ptr<Ui::frmServerProperties> ui;
};
