#pragma once

#include <QFrame>

class QCheckBox;
class QHBoxLayout;
class QLabel;

// A check box with a small signal light in front of it: green while the box
// is checked, red while it is not. The light is updated by the box's own
// clicked() connection, made first, so slots an owner connects later already
// see the new light.
class vkSemaphoreCheckBox : public QFrame {
    Q_OBJECT

public:
    explicit vkSemaphoreCheckBox(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {});
    ~vkSemaphoreCheckBox() override;

    // The owner sets the text through it and connects its clicked().
    QCheckBox* checkBox() const { return m_chechBox; }
    bool isChecked() const;
    // Without a clicked() signal.
    void setChecked(bool aChecked);
    void updateLight();
    // The light's label (for layout checks).
    QLabel* light() const { return m_label; }

public slots:
    void onClicked();

private:
    QHBoxLayout* m_layout;
    QLabel* m_label;
    QCheckBox* m_chechBox;
};
