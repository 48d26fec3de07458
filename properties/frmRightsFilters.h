#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmRightsFilters;
}

// The generated form of the inherited rights and filters dialog: the trustee
// list with its view switch and Remove, the eight filter boxes with Set All
// and Clear All, and OK, Cancel and Apply.
class frmRightsFilters : public QDialog {
    Q_OBJECT
public:
    explicit frmRightsFilters(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = {});
    ~frmRightsFilters() override;

public slots:
    virtual void onPushButton_Apply_Clicked() = 0;
    virtual void onPushButton_ClearAll_Clicked() = 0;
    virtual void onPushButton_OK_Clicked() = 0;
    virtual void onPushButton_Remove_Clicked() = 0;
    virtual void onPushButton_SetAll_Clicked() = 0;
    virtual void onPushButton_View_Clicked() = 0;
    virtual void onTrusteeView_selectionChanged() = 0;
    virtual void onTrusteesChanged() = 0;
    virtual void checkAllButtonsState() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmRightsFilters> ui;
};
