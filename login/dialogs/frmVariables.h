#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmVariables;
}

// The generated form of the login-script variables dialog: four fields for
// %2 to %5 beside the Ok and Cancel buttons.
class frmVariables : public QDialog {
    Q_OBJECT
public:
    explicit frmVariables(QWidget* parent = nullptr);
    ~frmVariables() override;

public slots:
    virtual void PushButton_Ok_Clicked() = 0;
    virtual void PushButton_Cancel_Clicked() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmVariables> ui;
};
