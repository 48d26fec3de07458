/*
 * Cuts every signal connection from any descendant of the form into the form.
 */
#include "vkDisconnectChildren.h"

#include <QObject>

void vkDisconnectChildren(QObject& form) {
    for (QObject* child : form.findChildren<QObject*>())
        QObject::disconnect(child, nullptr, &form, nullptr);
}
