#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmMount;
}

// The generated form of the map dialog: the local location and map name, the
// server path, the start-up box, Map and Close.
class frmMount : public QDialog {
    Q_OBJECT
public:
    explicit frmMount(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});
    ~frmMount() override;

public slots:
    virtual void onMoreBrannic() = 0;
    virtual void onMoreLocal() = 0;
    virtual void CheckBox_StartupMount_toggled(bool on) = 0;
    virtual void onMount() = 0;

protected slots:
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmMount> ui;
};
