#pragma once

class QObject;

// A form's child widgets outlive the form's own destructor: ~QWidget deletes them
// after the form's part of the object is gone, and a child that signals on its way
// out (a list clearing its selection, an edit losing the focus) would run a slot of
// a half-destroyed form. Every form's destructor cuts those connections first.
void vkDisconnectChildren(QObject& form);
