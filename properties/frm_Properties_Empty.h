#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frm_Properties_Empty;
}

// The generated form of the placeholder properties window: the logo, an
// information line, the entry's name and an OK button.
class frm_Properties_Empty : public QDialog {
    Q_OBJECT
public:
    explicit frm_Properties_Empty(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                  Qt::WindowFlags flags = {});
    ~frm_Properties_Empty() override;

public slots:
    virtual void PushButton_Ok_clicked() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frm_Properties_Empty> ui;
};
