#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmContext;
}

// The generated form of the context picker: the logo and an instruction, the
// containers of a directory tree, and the Select and Close buttons.
class frmContext : public QDialog {
    Q_OBJECT
public:
    explicit frmContext(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~frmContext() override;

public slots:
    virtual void onBDAPTreeViewSelectionChanged() = 0;
    virtual void onPushButtonCancelClicked() = 0;
    virtual void onPushButtonOkClicked() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmContext> ui;
};
