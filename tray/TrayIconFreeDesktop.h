#pragma once

#include "tvcTrayIcon.h"

#include <QAbstractNativeEventFilter>

// The dock window of the freedesktop system tray: its construction finds the
// tray manager of the screen and asks it to embed the window; the window shows
// itself when the manager has reparented it.
class TrayIconFreeDesktop : public tvcTrayIcon::TrayIconPrivate, public QAbstractNativeEventFilter {
public:
    // Ends the process with status -1 when no tray manager is found after 12
    // tries, one second apart, counted over the whole life of the process.
    TrayIconFreeDesktop(tvcTrayIcon* iconObject, const QPixmap& pixmap);
    ~TrayIconFreeDesktop() override;

    // The failed tries so far.
    static int failedTries();

    // Shows the window when the tray manager has reparented it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};
