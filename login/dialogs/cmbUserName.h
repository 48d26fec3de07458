#pragma once

#include "tvcNameComboBox.h"

// The editable combo box for the user name of the login dialog. It tells its
// receivers every time the focus leaves it for another widget of its window
// while the window is shown and active, before the combo box does its own
// focus-out work, so a receiver can still change the text. The window hiding
// or losing the activation, and the box's own list opening, tell nothing.
class cmbUserName : public tvcNameComboBox {
    Q_OBJECT
public:
    explicit cmbUserName(QWidget* parent = nullptr, const char* name = nullptr);
    ~cmbUserName() override;

signals:
    void losingFocus();

public slots:
    void test();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
