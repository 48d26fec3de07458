#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmConnections;
}

// The generated form of the connections dialogs: a logo and an information
// text, the connections list, and the Set Primary, Refresh, action and Close buttons.
class frmConnections : public QDialog {
    Q_OBJECT
public:
    explicit frmConnections(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = {});
    ~frmConnections() override;

public slots:
    virtual void TarvexConnections_SelectionChanged();
    virtual void onActionButton_Pressed();
    virtual void pushButton_Primary_clicked();
    virtual void onRefresh();

protected slots:
    // Sets every text of the form again from the message catalogue.
    virtual void languageChange();

protected:
    std::unique_ptr<Ui::frmConnections> ui;
};
