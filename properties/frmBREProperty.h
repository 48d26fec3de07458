#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmBREProperty;
}

// The generated form of the entry property dialog: five pages (volume
// statistics, volume information, file, folder, rights) above OK, Cancel and
// Apply. It wires the buttons, the attribute boxes and the directory tree to
// the dialog's slots, which only the hand-written dialog implements.
class frmBREProperty : public QDialog {
    Q_OBJECT
public:
    explicit frmBREProperty(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = {});
    ~frmBREProperty() override;

public slots:
    virtual void onPushButton_Add_Clicked() = 0;
    virtual void onPushButton_Apply_Clicked() = 0;
    virtual void onPushButton_OK_Clicked() = 0;
    virtual void onPushButton_Remove_Clicked() = 0;
    virtual void onPushButton_RightsFilters_Clicked() = 0;
    virtual void onPushButton_SpaceRestrictions_Clicked() = 0;
    virtual void onTrusteeListView_selectionChanged() = 0;
    virtual void onTrusteesChanged() = 0;
    virtual void onBDAPTreeView_selectionChanged() = 0;
    virtual void onFileAttributesChanged() = 0;
    virtual void onFolderAttributesChanged() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmBREProperty> ui;
};
