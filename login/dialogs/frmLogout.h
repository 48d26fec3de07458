#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmLogout;
}

// The generated form of the logout dialog: the banner, the question and the
// Logout and Cancel buttons.
class frmLogout : public QDialog {
    Q_OBJECT
public:
    explicit frmLogout(QWidget* parent = nullptr);
    ~frmLogout() override;

public slots:
    virtual void onCancel() = 0;
    virtual void onLogout() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmLogout> ui;
};
