#include "MapComboBox.h"

#include "MapListBox.h"
#include "MapListBoxItem.h"
#include "absMntEntryList.h"
#include "frmMountImpl.h"
#include "guiMountEngine.h"
#include "krnMountEngine.h"
#include "krnOptionsEngine.h"
#include "tvcNetworkPictures.h"

#include <QDir>
#include <QFocusEvent>
#include <QStandardItemModel>

namespace {

const QIcon& inUseIcon() {
    static const QIcon icon(tvcNetworkPictures::server());
    return icon;
}

const QIcon& freeIcon() {
    static const QIcon icon(tvcNetworkPictures::folderClosed());
    return icon;
}

MapListBoxItem* takenItem(const absMntEntry& mapping) {
    const QString name = QString::fromStdString(mapping.getMapName());
    const QString dir = QString::fromStdString(mapping.getDirPath());
    auto* item = new MapListBoxItem(inUseIcon(), name + ":  " + dir, true);
    item->setMapName(name);
    item->setMappedPath(dir);
    return item;
}

} // namespace

MapComboBox::MapComboBox(QWidget* parent, const char* name) : tvcNameComboBox(parent) {
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    setEditable(true);
    setDuplicatesEnabled(false);
    // A typed name stays as typed: completing "H" to the taken entry "H:  <path>" would make
    // leaving the field choose that entry and put its path over the remote path the user typed.
    // Only a choice from the list fills the remote path.
    setCompleter(nullptr);
    setView(new MapListBox(this)); // the combo box owns its view
    setItemDelegate(new MapListBox::ItemPainter(this));
}

MapComboBox::~MapComboBox() = default;

MapListBoxItem* MapComboBox::mapItem(int index) const {
    auto* standard = qobject_cast<QStandardItemModel*>(model());
    if (standard == nullptr || index < 0 || index >= count())
        return nullptr;
    return dynamic_cast<MapListBoxItem*>(standard->item(index));
}

void MapComboBox::fillMapNames() {
    const QString remembered = currentText();
    clear();
    m_ItemCount = 0;
    if (m_pMountDialog == nullptr)
        return;
    auto* standard = qobject_cast<QStandardItemModel*>(model());

    const QStringList taken =
        QDir(m_pMountDialog->getLocalText())
            .entryList({QStringLiteral("*")}, QDir::Files | QDir::Dirs | QDir::Drives, QDir::Name | QDir::IgnoreCase);
    const char first = m_pMountDialog->getOptionsEngine()->getFirstNetworkDrive();
    absMntEntryList mounts = m_pMountDialog->getguiMountEngine()->getkrnMountEngine()->getMounts();

    for (int letter = static_cast<unsigned char>(first); letter <= 'Z'; ++letter) {
        const std::string name(1, static_cast<char>(letter));
        bool matched = false;
        for (absMntEntry& mapping : mounts) {
            if (mapping.getMapName() != name)
                continue;
            standard->appendRow(takenItem(mapping));
            ++m_ItemCount;
            mapping.setLocalPath(""); // shown under its letter
            matched = true;
        }
        if (matched || taken.contains(QString::fromStdString(name), Qt::CaseSensitive))
            continue;
        standard->appendRow(new MapListBoxItem(freeIcon(), QString::fromStdString(name), false));
        ++m_ItemCount;
    }

    mounts.sort();
    int top = 0;
    for (const absMntEntry& mapping : mounts) {
        if (mapping.getLocalPath().empty())
            continue;
        standard->insertRow(top++, takenItem(mapping));
        ++m_ItemCount;
    }

    const int match = findText(remembered, Qt::MatchExactly);
    if (match >= 0)
        setCurrentIndex(match);
    else
        setEditText(remembered);
}

void MapComboBox::focusInEvent(QFocusEvent* event) {
    // The focus coming back from the combo box's own list is part of choosing an entry:
    // a refill then would empty the list under the choice before it is activated.
    if (m_pMountDialog != nullptr && event->reason() != Qt::PopupFocusReason)
        m_pMountDialog->Guarded([this] { fillMapNames(); });
    // The combo box's own handling hands the focus on to its line edit.
    tvcNameComboBox::focusInEvent(event);
}
