#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

// Gives a dialog opened from the tray the keyboard focus, although the tray
// program has no window of its own the desktop would pass it on from: for about
// a second after the dialog is shown it checks every 100 ms whether any widget
// of the application has the focus and, while none has, hands the application
// a synthetic focus-in for the dialog's window. Then it deletes itself.
class tvcGNOMELauncher : public QWidget {
    Q_OBJECT
public:
    // The timer is made with timerParent as its parent object and does not run yet.
    tvcGNOMELauncher(QWidget* target, QObject* timerParent);
    ~tvcGNOMELauncher() override;

    // Starts the repeating timer. From here on the launcher owns itself: the
    // caller lets go of it, and it is gone after the tick that passes the limit.
    void start();
    void deleteSelf();

    QWidget* getTarget() const { return m_pTarget; }
    void setTarget(QWidget* target) { m_pTarget = target; }
    int getInterval() const { return m_Interval; }
    void setInterval(int milliseconds) { m_Interval = milliseconds; }
    void setMaxTicks(unsigned int ticks) { m_MaxTicks = ticks; }

public slots:
    void onTimeToCheck();

private:
    QPointer<QTimer> m_pTimer;
    QPointer<QWidget> m_pTarget;
    int m_Interval = 100;
    unsigned int m_MaxTicks = 10;
    unsigned int m_Ticks = 0;
};
