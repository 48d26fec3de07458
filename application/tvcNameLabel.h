#pragma once

#include "tvcTextLabel.h"

// A value label that shows a name from the network or the disk: a file, folder,
// path, server, volume or user. Such a name may be as long as the file system
// allows, so the label never asks its window for more room than a long name
// needs; a name wider than the label is shown with an ellipsis in its middle and
// whole in the label's tool tip. The text itself (text()) stays the whole name,
// and a name that fits is shown exactly as a plain QLabel shows it.
class tvcNameLabel : public tvcTextLabel {
    Q_OBJECT
public:
    explicit tvcNameLabel(QWidget* parent = nullptr);
    explicit tvcNameLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text as painted at the label's present width: the whole name, or the
    // name shortened in the middle.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The widest a name makes the label, in average characters of its font.
    static constexpr int kWidestName = 40;
    int widest() const;
};
