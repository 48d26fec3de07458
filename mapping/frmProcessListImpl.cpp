#include "frmProcessListImpl.h"

#include "tvcMapText.h"
#include "tvcNetworkPictures.h"
#include "tvcPathUsers.h"
#include "tvcTr.h"
#include "ui_frmProcessList.h"
#include "vkOverrideCursor.h"
#include "vkSetButtonEnabled.h"

#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace {

// One line of the usage listing: owner, pid, the five access flags (an open
// file is "f", or "F" when open for writing) and the command name.
const QRegularExpression& listingLine() {
    static const QRegularExpression pattern(
        QStringLiteral("\\s+([\\w.-]+)\\s+(\\d+)\\s+([fF.][r.][c.][e.][m.])\\s+([^\\s]+)"));
    return pattern;
}

} // namespace

frmProcessListImpl::frmProcessListImpl(guiMountEngine* engine)
    : frmProcessList(nullptr, nullptr, false, {}), guiMountEngineHolder(engine), guiExceptionProcessor(this) {
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    resize(minimumSizeHint().expandedTo(QSize(507, 332)));
    ui->PushButton_Kill->setEnabled(false);
}

frmProcessListImpl::~frmProcessListImpl() = default;

void frmProcessListImpl::setMountPoint(const std::string& mountPoint) {
    m_mountPoint = mountPoint;
}

void frmProcessListImpl::fillProcessList(const QString& listing) {
    vkOverrideCursor wait(Qt::WaitCursor);
    QTreeWidget* view = ui->ListView_Processes;
    view->clear();
    // Rows keep the listing's order until the user sorts.
    view->setSortingEnabled(false);
    QRegularExpressionMatchIterator matches = listingLine().globalMatch(listing);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        auto* row = new QTreeWidgetItem(view); // owned by the view
        row->setText(0, match.captured(4));
        row->setText(1, match.captured(2));
        row->setText(2, match.captured(1));
        row->setText(3, match.captured(3));
    }
    for (int column = 0; column < view->columnCount(); ++column)
        view->resizeColumnToContents(column);
    view->setSortingEnabled(true);
    view->sortByColumn(-1, Qt::AscendingOrder);
    onListviewProcessesSelectionChanged();
}

void frmProcessListImpl::killProcess(QTreeWidgetItem* row) {
    const QString name = row->text(0);
    const QString pidText = row->text(1);
    auto fail = [&](const char* message) { TVC_THROW(tvcMapText::format(message, {name, pidText}).toStdString(), 0); };
    bool ok = false;
    const long long number = pidText.toLongLong(&ok);
    // 0, -1 and the own process would reach far more than the row's process.
    if (!ok || number <= 1 || number > INT_MAX || number == static_cast<long long>(::getpid()))
        fail(N_("Cannot  kill a process %s with pid %s"));
    const pid_t pid = static_cast<pid_t>(number);

    // The list may be old: a process id can belong to another program by now.
    QString running = QString::fromStdString(tvcPathUsers::commandOf(pid));
    running.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (running.isEmpty() || running != name)
        fail(N_("Process %s with pid %s does not exist"));
    if (!m_mountPoint.empty() && tvcPathUsers::uses(pid, m_mountPoint) == tvcPathUsers::Usage::DoesNotUse)
        fail(N_("Process %s with pid %s no longer uses the file system"));

    if (::kill(pid, SIGKILL) == 0)
        return;
    if (errno == ESRCH)
        fail(N_("Process %s with pid %s does not exist"));
    if (errno == EPERM)
        fail(N_("Insufficient rights to kill a process %s with pid %s"));
    fail(N_("Cannot  kill a process %s with pid %s"));
}

bool frmProcessListImpl::isAnyMountSelected() {
    CTrace::Debug("frmProcessListImpl::isAnyMountSelected()");
    QTreeWidget* view = ui->ListView_Processes;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        if (view->topLevelItem(i)->isSelected())
            return true;
    }
    return false;
}

void frmProcessListImpl::onListviewProcessesSelectionChanged() {
    // Kill greys itself once its rows are gone. The focus goes to Close: in the list, or
    // on Kill All, the next Return would kill every process left.
    vkSetButtonEnabled(*ui->PushButton_Kill, isAnyMountSelected(), *ui->PushButton_Close);
}

void frmProcessListImpl::onButtonKillAllClicked() {
    killRows(false);
}

void frmProcessListImpl::onButtonKillClicked() {
    killRows(true);
}

void frmProcessListImpl::killRows(bool selectedOnly) {
    QTreeWidget* view = ui->ListView_Processes;
    std::vector<QTreeWidgetItem*> rows;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        if (!selectedOnly || view->topLevelItem(i)->isSelected())
            rows.push_back(view->topLevelItem(i));
    }
    for (QTreeWidgetItem* row : rows) {
        Guarded([&] {
            killProcess(row);
            delete row; // takes the row out of the view
        });
    }
    onListviewProcessesSelectionChanged();
}
