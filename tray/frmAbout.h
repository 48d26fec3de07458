#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmAbout;
}

// The generated form of the about box: banner, product name, copyright, a link
// to the product's page, and the package and kernel pages.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmAbout> ui;
};
