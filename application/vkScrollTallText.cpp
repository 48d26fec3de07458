#include "vkScrollTallText.h"

#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <memory>

namespace {

// The height the window's layout gives it at that width.
int windowHeight(QWidget& window, int width) {
    QLayout* layout = window.layout();
    layout->activate();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

// What the window manager adds to a window's height: the title bar and the frame. Before it
// has framed the window, the style's own title bar stands for it.
int frameHeight(const QWidget& window) {
    const int drawn = window.frameGeometry().height() - window.geometry().height();
    if (drawn > 0)
        return drawn;
    const QStyle* style = window.style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) +
           2 * style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
}

} // namespace

void vkScrollTallText(QLabel& label, int windowWidth, int reserved) {
    QWidget& window = *label.window();
    QWidget* holder = label.parentWidget();
    if (holder == nullptr || window.layout() == nullptr ||
        qobject_cast<QScrollArea*>(holder->parentWidget()) != nullptr)
        return;
    const int room = window.screen()->availableGeometry().height() - frameHeight(window) - reserved;
    if (windowHeight(window, windowWidth) <= room)
        return;
    auto* scroll = new QScrollArea(holder);
    scroll->setObjectName(label.objectName() + QStringLiteral("_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    std::unique_ptr<QLayoutItem> replaced(window.layout()->replaceWidget(&label, scroll));
    if (!replaced) {
        delete scroll; // a label outside the window's layout has no place to give the part
        return;
    }
    scroll->setWidget(&label); // the scroll area owns the label now
    // A child made while its window is being shown stays hidden unless told.
    scroll->show();
    // The window's height grows with the scrolling part as much as the part itself: measured
    // once, the rest of the window tells how tall the part may be.
    const int trial = room / 2;
    scroll->setFixedHeight(trial);
    const int rest = windowHeight(window, windowWidth) - trial;
    scroll->setFixedHeight(qMax(room - rest, 3 * label.fontMetrics().lineSpacing()));
}
