#pragma once

class QString;
class QWidget;

// Whether a typed name may join one of the settings dialogs' lists; when it may
// not, says why in a warning over the dialog.
bool tvcIsListable(QWidget* dialog, const QString& name);
