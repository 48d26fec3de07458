#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmSelectBRDirBase;
}

// The generated form of the remote directory chooser: the server directory
// view, the text of the selection, and Ok and Cancel. Only the hand-written
// subclass is ever built.
class frmSelectBRDirBase : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectBRDirBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                Qt::WindowFlags flags = {});
    ~frmSelectBRDirBase() override;

public slots:
    virtual void onOkPressed() = 0;
    virtual void onCancelPressed() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmSelectBRDirBase> ui;
};
