#pragma once

#include "absQDSObject.h"
#include "vkTreeView.h"

#include <QMap>
#include <QPixmap>
#include <QString>

// A tree view of directory objects: it knows the picture of each object class
// and gives back the object the user selected.
class vkBDAPTreeView : public vkTreeView {
    Q_OBJECT
public:
    explicit vkBDAPTreeView(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~vkBDAPTreeView() override;

    // Class names match exactly; a class without a picture is shown without one.
    void associateIcon(const QString& className, const QPixmap& picture);
    void dissociateIcon(const QString& className);
    QPixmap associatedIcon(const QString& className) const;

    // The selected directory object; an empty object when nothing usable (nothing, or the root) is selected.
    absQDSObject getSelectedQDSObject() const;

private:
    QMap<QString, QPixmap> m_icons;
};
