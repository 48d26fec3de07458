#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmSpaceRestrictions;
}

// The generated form of the space-restriction dialog: full, none or a number
// of kilobytes, with OK and Cancel.
class frmSpaceRestrictions : public QDialog {
    Q_OBJECT
public:
    explicit frmSpaceRestrictions(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                  Qt::WindowFlags flags = {});
    ~frmSpaceRestrictions() override;

public slots:
    virtual void onPushButton_Cancel_Clicked() = 0;
    virtual void onPushButton_OK_Clicked() = 0;
    virtual void onLineEdit_InputR_Changed() = 0;
    virtual void radioButton_FullR_stateChanged(int aState) = 0;
    virtual void radioButton_NoR_stateChanged(int aState) = 0;
    virtual void radioButton_InputR_stateChanged(int aState) = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmSpaceRestrictions> ui;
};
