#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmPassPolicy;
}

// The generated form of the password policy window: a read-only text above the Ok button.
class frmPassPolicy : public QDialog {
    Q_OBJECT
public:
    explicit frmPassPolicy(QWidget* parent = nullptr);
    ~frmPassPolicy() override;

public slots:
    virtual void PushButton_Ok_Clicked();

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmPassPolicy> ui;
};
