// Lists and trees of names: a cell too narrow for its name shows it cut with "…" (or
// runs past the edge of the view), and the pointer resting on it shows the whole
// name as a tool tip; a cell that shows its whole name shows none, and a cell with
// a tool tip of its own keeps that one.
#include "tvcToolTip.h"
#include "vkWholeNameToolTip.h"

#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

const QString kLongPath =
    QStringLiteral("DATA:") + repeated(QStringLiteral("Quarterly_reports\\"), 12) + QStringLiteral("summary.txt");
const QString kLongUser = repeated(QStringLiteral("alexandra_catherine_"), 5) + QStringLiteral(".Sales.Acme");
const QString kMarkup = QStringLiteral("<b>") + repeated(QStringLiteral("shown_as_typed_"), 8) + QStringLiteral("</b>");

// The tool tip the pointer resting on the point of the view shows, as plain text; empty for none.
QString hoverToolTip(QAbstractItemView& view, QPoint point) {
    const QString text = tvctest::hoverToolTip(view.viewport(), point, 1500);
    QToolTip::hideText();
    return text;
}

// A window with the one view, shown and active, so tool tips show as they do for the user.
class Window {
public:
    explicit Window(QAbstractItemView* view, QSize size = QSize(320, 200)) : m_view(view) {
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(view);
        m_window.resize(size);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    QString toolTipAt(const QModelIndex& index) {
        const QRect cell = m_view->visualRect(index).intersected(m_view->viewport()->rect());
        return hoverToolTip(*m_view, cell.center());
    }

private:
    QWidget m_window;
    QAbstractItemView* m_view;
};

QTreeWidget* treeOfNames() {
    auto* tree = new QTreeWidget;
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Path")});
    tree->setColumnWidth(0, 140);
    tree->setColumnWidth(1, 140);
    tree->setIconSize(QSize(16, 16));
    QPixmap icon(16, 16);
    icon.fill(Qt::darkBlue);
    auto* longRow = new QTreeWidgetItem(tree, {kLongUser, kLongPath});
    longRow->setIcon(0, QIcon(icon));
    new QTreeWidgetItem(tree, {QStringLiteral("alice"), QStringLiteral("DATA:public")});
    auto* own = new QTreeWidgetItem(tree, {kMarkup, QStringLiteral("DATA:")});
    own->setToolTip(0, QStringLiteral("Its own tip"));
    new QTreeWidgetItem(tree, {kMarkup, QString()});
    vkWholeNameToolTip(*tree);
    return tree;
}

} // namespace

TEST(WholeNamesInLists, aCutCellShowsItsWholeNameAndOneThatFitsShowsNone) {
    QTreeWidget* tree = treeOfNames();
    Window window(tree, QSize(360, 220));
    const auto cell = [tree](int row, int column) { return tree->model()->index(row, column); };
    const struct {
        const char* what;
        int row, column;
        QString tip;
    } cases[] = {
        {"a long user beside its icon", 0, 0, kLongUser},
        {"a long path", 0, 1, kLongPath},
        {"a short user", 1, 0, QString()},
        {"a short path", 1, 1, QString()},
        {"a cell with a tool tip of its own", 2, 0, QStringLiteral("Its own tip")},
        {"markup, shown as typed", 3, 0, kMarkup},
        {"an empty cell", 3, 1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(window.toolTipAt(cell(c.row, c.column)).toStdString(), c.tip.toStdString());
    }
}

TEST(WholeNamesInLists, aColumnJustWideEnoughShowsNoneAndOnePixelLessShowsTheName) {
    QTreeWidget* tree = treeOfNames();
    // The long name alone decides the width of its column.
    while (tree->topLevelItemCount() > 1)
        delete tree->takeTopLevelItem(1);
    Window window(tree, QSize(1200, 220));
    const QModelIndex name = tree->model()->index(0, 0);
    tree->resizeColumnToContents(0);
    EXPECT_EQ(window.toolTipAt(name).toStdString(), "") << "the whole name is shown";
    tree->setColumnWidth(0, tree->columnWidth(0) - 1);
    EXPECT_EQ(window.toolTipAt(name).toStdString(), kLongUser.toStdString());
}

TEST(WholeNamesInLists, aNameThatRunsPastTheEdgeOfTheViewShowsWhole) {
    QTreeWidget* tree = treeOfNames();
    tree->header()->setStretchLastSection(false);
    Window window(tree, QSize(360, 220));
    // The path column holds the whole path; the view shows only its start.
    tree->resizeColumnToContents(1);
    const QModelIndex path = tree->model()->index(0, 1);
    ASSERT_GT(tree->visualRect(path).right(), tree->viewport()->width());
    EXPECT_EQ(window.toolTipAt(path).toStdString(), kLongPath.toStdString());
    // Scrolled to its end, the path's start is out of the view.
    tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
    EXPECT_EQ(window.toolTipAt(path).toStdString(), kLongPath.toStdString());
    const QModelIndex shortPath = tree->model()->index(1, 1);
    EXPECT_EQ(window.toolTipAt(shortPath).toStdString(), "");
}

TEST(WholeNamesInLists, aListOfNamesShowsTheCutOneWhole) {
    auto* list = new QListWidget;
    list->addItems({kLongPath, QStringLiteral("DATA:public")});
    vkWholeNameToolTip(*list);
    vkWholeNameToolTip(*list); // said twice, still one tool tip
    Window window(list, QSize(240, 160));
    EXPECT_EQ(window.toolTipAt(list->model()->index(0, 0)).toStdString(), kLongPath.toStdString());
    EXPECT_EQ(window.toolTipAt(list->model()->index(1, 0)).toStdString(), "");
}
