#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class EffectiveRightsForm;
}

// The generated form of the effective rights dialog: the trustee's name, the
// path and the eight rights as check boxes the user cannot change.
class EffectiveRightsForm : public QDialog {
    Q_OBJECT
public:
    explicit EffectiveRightsForm(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                 Qt::WindowFlags flags = {});
    ~EffectiveRightsForm() override;

public slots:
    virtual void PushButton_Close_clicked() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::EffectiveRightsForm> ui;
};
