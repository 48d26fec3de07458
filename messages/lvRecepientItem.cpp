/*
 * A recipient row keeps its absObject and shows the object's name behind a two-character lead. key
 * strips the lead mark and zero-pads connection numbers, so sorting ignores the mark and follows
 * number order.
 */
#include "lvRecepientItem.h"

#include <QRegularExpression>

lvRecepientItem::lvRecepientItem(QTreeWidget* list, const absObject& object) : QTreeWidgetItem() {
    setObject(object);
    if (list != nullptr)
        list->addTopLevelItem(this);
}

lvRecepientItem::~lvRecepientItem() = default;

void lvRecepientItem::setObject(const absObject& object) {
    m_Object = object;
    // The two leading spaces reserve the place into which setOwnConnectionMark writes its mark.
    setText(NameColumn, QStringLiteral("  ") + QString::fromStdString(object.getObjectName()));
    setText(ConnectionColumn,
            object.getConnectionNumber() == -1 ? QString() : QString::number(object.getConnectionNumber()));
}

void lvRecepientItem::setOwnConnectionMark(bool mark) {
    m_bOwnConnection = mark;
    QString name = text(NameColumn);
    if (name.length() > 1) {
        name[0] = mark ? QLatin1Char('*') : QLatin1Char(' ');
        setText(NameColumn, name);
    }
}

QString lvRecepientItem::key(int column, bool /*ascending*/) const {
    if (column == NameColumn) {
        static const QRegularExpression mark(QStringLiteral("^[\\* ]*"));
        return text(NameColumn).remove(mark);
    }
    // Six-digit padding makes text order match number order: 7 gives "000007", which sorts before
    // "000012". An empty cell reads as 0 and sorts first.
    if (column == ConnectionColumn)
        return QString::asprintf("%06i", text(ConnectionColumn).toInt());
    return text(column);
}

bool lvRecepientItem::operator<(const QTreeWidgetItem& other) const {
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : NameColumn;
    const auto* row = dynamic_cast<const lvRecepientItem*>(&other);
    if (row == nullptr)
        return QTreeWidgetItem::operator<(other);
    // Names sort as people read them, letter case aside.
    const int order = key(column, true).compare(row->key(column, true), Qt::CaseInsensitive);
    // When two keys differ only in case, the case-sensitive order decides, so "Bob" comes before
    // "bob" and the order stays strict.
    return order != 0 ? order < 0 : key(column, true) < row->key(column, true);
}
