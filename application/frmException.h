#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmException;
}

// The generated form of the error dialog: the description beside an error sign,
// the details in a rich-text view, Ok and a button that shows and hides the details.
class frmException : public QDialog {
    Q_OBJECT
public:
    explicit frmException(QWidget* parent = nullptr);
    ~frmException() override;

public slots:
    virtual void PushButton_Advanced_clicked() = 0;
    virtual void PushButton_Ok_clicked() = 0;

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmException> ui;
};
