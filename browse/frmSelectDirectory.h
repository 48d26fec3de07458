#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmSelectDirectory;
}

// The generated form of the local directory chooser: the local directory view, Ok and Close.
class frmSelectDirectory : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectDirectory(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                Qt::WindowFlags flags = {});
    ~frmSelectDirectory() override;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmSelectDirectory> ui;
};
