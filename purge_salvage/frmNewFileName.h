#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmNewFileName;
}

// The generated form of the salvage rename dialog: the explanation, the new
// name and the OK, Skip, Skip All and Abort buttons.
class frmNewFileName : public QDialog {
    Q_OBJECT
public:
    explicit frmNewFileName(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = {});
    ~frmNewFileName() override;

public slots:
    virtual void onButtonOkClicked() = 0;
    virtual void onButtonSkipClicked() = 0;
    virtual void onButtonSkipAllClicked() = 0;
    virtual void onButtonAbortClicked() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmNewFileName> ui;
};
