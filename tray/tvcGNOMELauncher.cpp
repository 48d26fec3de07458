#include "tvcGNOMELauncher.h"

#include "tvcConventions.h"
#include "tvcSyntheticFocusIn.h"

#include <QApplication>
#include <QTimer>

tvcGNOMELauncher::tvcGNOMELauncher(QWidget* target, QObject* timerParent)
    : QWidget(nullptr), m_pTimer(new QTimer(timerParent)), m_pTarget(target) {
    TVC_TRACE_METHOD();
    connect(m_pTimer, &QTimer::timeout, this, &tvcGNOMELauncher::onTimeToCheck);
}

tvcGNOMELauncher::~tvcGNOMELauncher() {
    delete m_pTimer.data();
}

void tvcGNOMELauncher::start() {
    TVC_TRACE_METHOD();
    if (m_pTimer)
        m_pTimer->start(m_Interval);
}

void tvcGNOMELauncher::deleteSelf() {
    deleteLater();
}

void tvcGNOMELauncher::onTimeToCheck() {
    ++m_Ticks;
    if (QApplication::focusWidget() == nullptr && m_pTarget)
        tvcSyntheticFocusIn(m_pTarget);
    // The count is compared after it was raised: the limit's tick still checks, the one after ends it.
    if (m_Ticks > m_MaxTicks) {
        m_pTimer->stop();
        m_pTimer->disconnect();
        deleteSelf();
    }
}
