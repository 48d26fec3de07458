#pragma once

#include <QComboBox>

// A combo box whose list holds names from the network, the disk or the user's
// history: a user, tree, context, server, path or mapping. Such a name may be
// as long as the directory or the file system allows, so the box never asks its
// window for more room than a long name needs (a longer one scrolls in the box),
// and a box of ordinary names is laid out exactly as a plain QComboBox. Its open
// list is as wide as its longest item, up to the width of the screen, so every
// item shows whole; one wider than the screen shows whole in its tool tip.
class tvcNameComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit tvcNameComboBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

private:
    // The widest a name makes the box, in average characters of its font.
    static constexpr int kWidestName = 40;
    int widest() const;
};
