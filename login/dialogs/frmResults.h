#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmResults;
}

// The generated form of the script results window: the console above a row
// with the Close and Continue buttons.
class frmResults : public QDialog {
    Q_OBJECT
public:
    explicit frmResults(QWidget* parent = nullptr);
    ~frmResults() override;

public slots:
    virtual void pushButton_close_clicked() = 0;
    virtual void pushButton_Continue_clicked() = 0;
    virtual void consoleDestroyed() = 0;
    virtual void keyPressed() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmResults> ui;
};
