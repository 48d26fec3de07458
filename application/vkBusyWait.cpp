/*
 * Registers a vkBusyWait as the process's busy hook and unregisters it when it goes. The waiting
 * call keeps asking `waiting` with its elapsed time and goes on while it returns true. The box is
 * built on first need, shown past ShowAfter, and hidden again by `waited`. Cancel sets
 * `m_cancelled` through the box's `rejected` signal, and `waiting` then gives up.
 */
#include "vkBusyWait.h"

#include "tvcTr.h"
#include "vkFreshFocus.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// False before the application object exists, so those waits go on unseen too.
bool onGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

} // namespace

vkBusyWait::vkBusyWait() {
    tvcSetBusyHook(this);
}

vkBusyWait::~vkBusyWait() {
    // A newer hook may have replaced this one; it is left in place.
    if (tvcGetBusyHook() == this)
        tvcSetBusyHook(nullptr);
}

QDialog& vkBusyWait::box() {
    if (m_box)
        return *m_box;
    m_box = std::make_unique<QDialog>();
    m_box->setObjectName(QStringLiteral("vkBusyWait"));
    vkFreshFocus(*m_box);
    m_box->setWindowTitle(tvcTr("Tarvex Client"));
    m_box->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(m_box.get());
    auto* text = new QLabel(tvcTr("The network is busy: another program is using it.\nWaiting until it is free..."));
    layout->addWidget(text);
    auto* progress = new QProgressBar;
    progress->setRange(0, 0); // no end to show: it moves while the wait goes on
    progress->setTextVisible(false);
    layout->addWidget(progress);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(tvcTr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("PushButton_Cancel"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, m_box.get(), &QDialog::reject);
    // Escape and the close button reject the box as well.
    QObject::connect(m_box.get(), &QDialog::rejected, [this] { m_cancelled = true; });
    return *m_box;
}

bool vkBusyWait::waiting(std::chrono::milliseconds waited) {
    if (!onGuiThread())
        return true;
    // Checked after the thread test, so other threads never read `s_noWait`.
    if (m_givingUp || s_noWait > 0)
        return false;
    // At 400 ms the call waits on without a box; from 1000 ms on, the box shows.
    if (waited < ShowAfter)
        return true;
    QDialog& shown = box();
    if (!shown.isVisible()) {
        // Reset only when the box newly opens, so an old Cancel does not end this wait.
        m_cancelled = false;
        shown.show();
    }
    // Delivers the Cancel click and repaints the windows before `m_cancelled` is read.
    QCoreApplication::processEvents();
    if (!m_cancelled)
        return true;
    m_givingUp = true;
    // A zero timer fires only on a later event-loop pass; until then every wait returns false
    // above.
    QTimer::singleShot(0, m_box.get(), [this] { m_givingUp = false; });
    return false;
}

void vkBusyWait::waited() {
    if (!onGuiThread() || !m_box)
        return;
    // Hidden, not destroyed: the next wait shows the same box.
    m_box->hide();
}
