/*
 * Backs the disconnect dialog. Its list is rebuilt from the business engine's mappings each time
 * the dialog is shown and on every Refresh_Timer call, and the current row is kept across
 * rebuilds. Browse and a double click open the file manager on each selected row. Disconnect
 * unmounts each selected mapping and drops it from the start-up mappings, showing the busy
 * processes when a mapping is in use, then rebuilds the list. Rows hold copies taken at the last
 * rebuild, so the actions work on that snapshot.
 */
#include "frmUnmountImpl.h"

#include "bcpErrorCodes.h"
#include "guiMountEngine.h"
#include "krnMountEngine.h"
#include "krnOptionsEngine.h"
#include "lvMountItem.h"
#include "tvcNetworkPictures.h"
#include "ui_frmUnmount.h"
#include "vkOverrideCursor.h"
#include "vkSetButtonEnabled.h"

#include <optional>

frmUnmountImpl::frmUnmountImpl(guiMountEngine* engine)
    : frmUnmount(nullptr, nullptr, false, {}), guiMountEngineHolder(engine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    // Mappings are opened with a double click; the button stays hidden.
    ui->PushButton_Browse->hide();

    QTreeWidget* view = ui->ListView_Mounts;
    // The first row the form brings with it lends its icon to every mapping row, or the server
    // picture is used when it has none; ClearGUIMountsList below then removes that row.
    QTreeWidgetItem* item = view->topLevelItem(0);
    TVC_ASSERT(item != __null);
    m_rowIcon = item->icon(0).isNull() ? QIcon(tvcNetworkPictures::server()) : item->icon(0);
    // Column 0 only carries the icon, so it stays narrow and its header shows a blank.
    view->setColumnWidth(0, 20);
    view->headerItem()->setText(0, QStringLiteral(" "));
    view->setColumnWidth(1, 220);
    view->setColumnWidth(2, 220);
    view->setAllColumnsShowFocus(true);
    ClearGUIMountsList();
    // The list is empty here, so this starts both buttons disabled.
    ListViewMounts_SelectionChanged();
}

frmUnmountImpl::~frmUnmountImpl() {
    TVC_TRACE_METHOD();
}

void frmUnmountImpl::setVisible(bool visible) {
    // The reload comes before the base call, so the rows are current when the window appears;
    // ShowDialog hides first, so this runs on every show.
    if (visible)
        ReinitGUIMountsList();
    frmUnmount::setVisible(visible);
}

void frmUnmountImpl::ClearGUIMountsList() {
    ui->ListView_Mounts->clear();
}

void frmUnmountImpl::ReinitGUIMountsList() {
    TVC_TRACE_METHOD();
    QTreeWidget* view = ui->ListView_Mounts;
    // The current row is found again by its local path, the one thing no two mappings share.
    std::optional<std::string> current;
    bool currentSelected = false;
    // With no current item the cast yields null and nothing is restored after the rebuild.
    if (auto* row = dynamic_cast<lvMountItem*>(view->currentItem())) {
        current = row->getMntEntry().getLocalPath();
        currentSelected = row->isSelected();
    }
    // The clearing happens outside Guarded, so if reading the mappings throws, the list stays
    // empty rather than stale.
    ClearGUIMountsList();
    Guarded([&] {
        const absMntEntryList mounts = getguiMountEngine()->getkrnMountEngine()->getMounts();
        for (const absMntEntry& entry : mounts) {
            entry.TraceDump();
            auto* row = new lvMountItem(view, entry); // owned by the view
            row->setIcon(0, m_rowIcon);
            if (current && *current == entry.getLocalPath()) {
                // NoUpdate moves only the current row. The selection is then restored as it was,
                // so a current row at /mnt/a that was unselected stays unselected.
                view->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
                row->setSelected(currentSelected);
            }
        }
        // A mapping that vanished leaves nothing selected, which disables the buttons.
        ListViewMounts_SelectionChanged();
    });
}

bool frmUnmountImpl::isAnyMountSelected() {
    const bool any = !ui->ListView_Mounts->selectedItems().isEmpty();
    CTrace::Debug(any ? "frmUnmountImpl::isAnyMountSelected() : YES" : "frmUnmountImpl::isAnyMountSelected() : NO");
    return any;
}

absMntEntryList frmUnmountImpl::getSelectedMounts() {
    absMntEntryList selected;
    QTreeWidget* view = ui->ListView_Mounts;
    // Rows are walked in view order, and each selected one contributes its stored copy of the
    // mapping.
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        auto* row = dynamic_cast<lvMountItem*>(view->topLevelItem(i));
        if (row != nullptr && row->isSelected())
            selected.push_back(row->getMntEntry());
    }
    return selected;
}

void frmUnmountImpl::ProcessFSBusyException(const QString& mountPoint) {
    TVC_TRACE_METHOD();
    Guarded(
        [&] { getguiMountEngine()->ShowProcessList(mountPoint.isNull() ? std::string() : mountPoint.toStdString()); });
}

void frmUnmountImpl::ListViewMounts_SelectionChanged() {
    TVC_ASSERT(this->ui->PushButton_Unmount != __null);
    TVC_ASSERT(this->ui->PushButton_Browse != __null);
    const bool any = isAnyMountSelected();
    // Disconnect greys itself once its mapping is gone from the list: the focus goes back to the
    // list, where the next mapping is chosen, not on to Close.
    vkSetButtonEnabled(*ui->PushButton_Unmount, any, *ui->ListView_Mounts);
    ui->PushButton_Browse->setEnabled(any);
}

void frmUnmountImpl::Refresh_Timer() {
    ReinitGUIMountsList();
}

void frmUnmountImpl::onBrowse() {
    TVC_TRACE_METHOD();
    Guarded([&] {
        // The wait cursor lasts for the whole loop and ends with the lambda.
        vkOverrideCursor wait(Qt::WaitCursor);
        for (const absMntEntry& entry : getSelectedMounts())
            getguiMountEngine()->getkrnMountEngine()->openFileManager(QString::fromStdString(entry.getLocalPath()));
    });
}

void frmUnmountImpl::onUnmount() {
    TVC_TRACE_METHOD();
    Guarded([&] {
        // One options engine serves every removal in the loop.
        krnOptionsEngine options;
        for (const absMntEntry& entry : getSelectedMounts()) {
            CTrace::Debug("Try to unmount: [%s]", entry.getName().c_str());
            try {
                // The start-up mapping is removed only after Unmount succeeds. Each entry has its
                // own try, so one failure does not stop the remaining selected mappings.
                getguiMountEngine()->getkrnMountEngine()->Unmount(entry.getLocalPath());
                options.removeStartupMap(entry.getLocalPath());
            } catch (const krnMountEngine::Exception& e) {
                // A process still working in the mapping keeps it: show who.
                if (e.getCode() == BCP::DRIVE_IN_USE)
                    ProcessFSBusyException(QString::fromStdString(entry.getLocalPath()));
                else
                    ProcessException(e);
            } catch (const bcpException& e) {
                ProcessException(e);
            }
        }
    });
    // The rebuild runs even after failures, so the list shows what is still mapped.
    ReinitGUIMountsList();
}

void frmUnmountImpl::onUnmapDoubleClicked(QTreeWidgetItem*) {
    // The clicked item is ignored: every selected row is opened.
    onBrowse();
}
