/*
 * Drives tool tips the way a pointer would. hoverToolTip hides any tip already shown, moves the
 * pointer from the window's corner to the point and waits for a tip, reading it as plain text.
 * hoverCellToolTip aims at the centre of the visible part of a cell and hides the tip afterwards;
 * isCut compares the text's width with that same part.
 */
#include "tvcToolTip.h"

#include <QAbstractItemView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

namespace tvctest {

namespace {

QString shownToolTip() {
    // Converting from HTML drops markup; both kinds of line break toPlainText can give are then
    // removed.
    QString text = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
    text.remove(QLatin1Char('\n'));
    text.remove(QChar::LineSeparator);
    return text;
}

QRect shownPart(const QAbstractItemView& view, const QModelIndex& index) {
    return view.visualRect(index).intersected(view.viewport()->rect());
}

} // namespace

QString hoverToolTip(QWidget* widget, QPoint point, int wait) {
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
    // From outside the widget, so the pointer comes to the point and rests there.
    QTest::mouseMove(widget->window(), QPoint(1, 1));
    QTest::mouseMove(widget, point);
    return QTest::qWaitFor([] { return QToolTip::isVisible(); }, wait) ? shownToolTip() : QString();
}

bool isCut(const QAbstractItemView& view, const QModelIndex& index) {
    return view.fontMetrics().horizontalAdvance(index.data().toString()) > shownPart(view, index).width();
}

QString hoverCellToolTip(QAbstractItemView& view, const QModelIndex& index, int wait) {
    const QString text = hoverToolTip(view.viewport(), shownPart(view, index).center(), wait);
    QToolTip::hideText();
    return text;
}

} // namespace tvctest
