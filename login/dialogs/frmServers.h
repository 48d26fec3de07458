#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmServers;
}

// The generated form of the server picker: the logo and an instruction, a flat
// list of servers and, in the same place, a directory tree (one of the two is
// shown), and the Select and Close buttons.
class frmServers : public QDialog {
    Q_OBJECT
public:
    explicit frmServers(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~frmServers() override;

public slots:
    virtual void onListViewServersSelectionChanged() = 0;
    virtual void onBDAPTreeViewSelectionChanged() = 0;
    virtual void onPushButtonCancelClicked() = 0;
    virtual void onPushButtonOkClicked() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmServers> ui;
};
