#pragma once

#include <QListView>
#include <QStyledItemDelegate>

// The list of the map-name combo box. Names that a mapping takes are drawn
// grey; everything else, the plain entry the combo box adds for a typed name
// included, the ordinary way.
class MapListBox : public QListView {
    Q_OBJECT
public:
    explicit MapListBox(QWidget* parent = nullptr);
    ~MapListBox() override;

    // Paints the entries of the list; the combo box installs it on its view.
    class ItemPainter : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    };

    static const QColor& inUseColour();
};
