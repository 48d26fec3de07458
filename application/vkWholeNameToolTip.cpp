#include "vkWholeNameToolTip.h"

#include "tvcWrapLabel.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace {

const char* const kFilterName = "vkWholeNameToolTip";

class WholeNameToolTip : public QObject {
public:
    WholeNameToolTip(QAbstractItemView& view, QObject* parent) : QObject(parent), m_view(view) {
        setObjectName(QString::fromLatin1(kFilterName));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view.indexAt(help->pos());
        // A cell with a tool tip of its own shows that one, as the view does it.
        if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty())
            return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || !isCut(index))
            return false;
        const QRect cell = m_view.visualRect(index);
        QToolTip::showText(help->globalPos(), tvcWrapLabel::plainToolTip(text), m_view.viewport(), cell);
        return true;
    }

private:
    // Whether the cell needs more room than the view shows of it: its text is elided, or
    // runs past the edge of the view.
    bool isCut(const QModelIndex& index) const {
        QAbstractItemDelegate* delegate = m_view.itemDelegateForIndex(index);
        if (delegate == nullptr)
            return false;
        const QRect shown = m_view.visualRect(index).intersected(m_view.viewport()->rect());
        const QSize needed = delegate->sizeHint(viewItemOption(index), index);
        return needed.width() > shown.width() || needed.height() > shown.height();
    }

    // The option the view paints the cell with, as far as its size depends on it.
    QStyleOptionViewItem viewItemOption(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        option.initFrom(&m_view);
        option.font = m_view.font();
        const int small = m_view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &m_view);
        option.decorationSize = m_view.iconSize().isValid() ? m_view.iconSize() : QSize(small, small);
        option.decorationPosition = QStyleOptionViewItem::Left;
        option.decorationAlignment = Qt::AlignCenter;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.textElideMode = m_view.textElideMode();
        option.rect = m_view.visualRect(index);
        option.widget = &m_view;
        return option;
    }

    QAbstractItemView& m_view;
};

} // namespace

void vkWholeNameToolTip(QAbstractItemView& view) {
    QWidget* viewport = view.viewport();
    // Said once: a view whose popup is opened again keeps the one it has.
    if (viewport->findChild<QObject*>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    viewport->installEventFilter(new WholeNameToolTip(view, viewport)); // owned by the viewport
}
