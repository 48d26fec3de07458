#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmPurgeFile;
}

// The generated form of the progress dialog: one line of progress and Cancel.
class frmPurgeFile : public QDialog {
    Q_OBJECT
public:
    explicit frmPurgeFile(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = {});
    ~frmPurgeFile() override;

public slots:
    virtual void PushButton_Cancel_clicked() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmPurgeFile> ui;
};
