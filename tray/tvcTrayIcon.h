#pragma once

#include "tvcConventions.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class QMenu;
class QMouseEvent;

// The tray program's icon in the desktop's system tray. It owns a small
// top-level window, the dock window, which it asks the system-tray manager to
// embed (freedesktop system-tray protocol); a left or right press on it pops up
// the tray menu.
class tvcTrayIcon : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip)
    Q_PROPERTY(QPixmap icon READ icon WRITE setIcon)
public:
    // The dock window: it draws the picture centred and hands its mouse events
    // and its closing to the icon object.
    class TrayIconPrivate : public QWidget {
    public:
        TrayIconPrivate(tvcTrayIcon* iconObject, int size);
        ~TrayIconPrivate() override;

        // Class hint "tvcdock", and manager hints that ask for a withdrawn
        // window whose icon window is iconWindow.
        virtual void setDockHints(WId iconWindow);
        virtual void setDockPixmap(const QPixmap& pixmap);

        const QPixmap& dockPixmap() const { return m_Pixmap; }
        // Where the picture is drawn: centred, halves truncated toward zero.
        QPoint pixmapPosition() const;
        // Whether the point of the screen lies on the window, wherever the tray has put it.
        bool containsScreenPoint(const QPoint& point) const;

    protected:
        void mousePressEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;
        void mouseDoubleClickEvent(QMouseEvent* event) override;
        void mouseMoveEvent(QMouseEvent* event) override;
        void enterEvent(QEnterEvent* event) override;
        void paintEvent(QPaintEvent* event) override;
        void closeEvent(QCloseEvent* event) override;

        tvcTrayIcon* m_pIconObject; // not owned
        QPixmap m_Pixmap;
        int m_Size;
    };

    tvcTrayIcon(const QPixmap& icon, const QString& tooltip, QMenu* popup = nullptr, QObject* parent = nullptr,
                const char* name = nullptr);
    explicit tvcTrayIcon(QObject* parent = nullptr, const char* name = nullptr);
    ~tvcTrayIcon() override;
    tvcTrayIcon(const tvcTrayIcon&) = delete;
    tvcTrayIcon& operator=(const tvcTrayIcon&) = delete;

    QString toolTip() const { return m_ToolTip; }
    QPixmap icon() const { return m_Icon; }
    void setPopupMenu(QMenu* popup);
    QMenu* popupMenu() const { return m_pPopup; }
    // The dock window while the icon is shown, else null.
    TrayIconPrivate* dockWindow() const { return m_pDock.get(); }

    bool event(QEvent* event) override;
    // Watches the presses on the open menu.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Called by the dock window when it is closed.
    void notifyClosed();

public slots:
    void setIcon(const QPixmap& icon);
    void setToolTip(const QString& tooltip);
    // Docks the icon; ends the process with status -1 when no system tray
    // shows up after 12 tries, one second apart.
    void show();
    void hide();

signals:
    void clicked(const QPoint& globalPosition, int button);
    void doubleClicked(const QPoint& globalPosition);
    void closed();

protected:
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void mouseDoubleClickEvent(QMouseEvent* event);

private:
    void applyToolTip();

    QMenu* m_pPopup = nullptr; // not owned
    QPixmap m_Icon;
    QString m_ToolTip;
    std::unique_ptr<TrayIconPrivate> m_pDock;
};

// Reaches the tray icon; the tray engine deletes it.
TVC_HOLDER(tvcTrayIcon);

// Waits before the icon docks, as the "waitfortray" option asks; true in every case.
bool WaitForTrayInterface(int milliseconds);
