// Drives the tree picker. Each showing rebuilds the list from the connected trees and, when asked
// or when those give none, from a scan, adding each name once whatever its letter case. An empty
// scan shows the warning. Select or a double click copies the selected tree's text into the login
// dialog's tree field and closes. Hiding keeps the list until the next showing rebuilds it.
#define TVC_REVISION "$Revision: 2986 $"

#include "frmTreesImpl.h"

#include "bcpScanner.h"
#include "frmLoginImpl.h"
#include "frmSLPWarningImpl.h"
#include "guiLoginEngine.h"
#include "krnConnectionEngine.h"
#include "tvcNetworkPictures.h"
#include "tvcStringUtils.h"
#include "ui_frmTrees.h"
#include "vkOverrideCursor.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

frmTreesImpl::frmTreesImpl(guiLoginEngine* engine)
    : frmTrees(nullptr, nullptr, false, {}), guiLoginEngineHolder(engine), guiExceptionProcessor(this) {
    // The scan warning is a child of this picker, offset from its position and hidden until a scan
    // finds no trees.
    m_pSLPWarning = std::make_unique<frmSLPWarningImpl>(this);
    m_pSLPWarning->move(pos().x() + 300, pos().y() + 100);
    m_pSLPWarning->hide();
    setWindowIcon(QIcon(tvcNetworkPictures::tree()));
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    ui->ListView_Trees->setColumnWidth(0, ui->ListView_Trees->width() - 4);
    // Select stays disabled until the list reports a selection.
    ui->PushButton_Select->setEnabled(false);
    clearGUITreesList();
}

frmTreesImpl::~frmTreesImpl() {
    TVC_TRACE_METHOD();
    m_pSLPWarning.reset();
    clearTreeNames();
}

void frmTreesImpl::setVisible(bool visible) {
    if (visible) {
        TVC_TRACE_METHOD();
        vkOverrideCursor wait(Qt::WaitCursor);
        // Rebuilt before the base class shows the dialog; hiding leaves the list as it was.
        reinitGUITreesList();
    }
    frmTrees::setVisible(visible);
}

void frmTreesImpl::clearGUITreesList() {
    TVC_TRACE_METHOD();
    vkOverrideCursor wait(Qt::WaitCursor);
    ui->ListView_Trees->clear();
}

void frmTreesImpl::addTree(const std::string& name) {
    if (containsTreeName(name))
        return;
    auto* item = new QTreeWidgetItem(ui->ListView_Trees); // owned by the list
    item->setText(0, QString::fromUtf8(name.c_str()));
    item->setIcon(0, QIcon(tvcNetworkPictures::tree()));
    addTreeName(name);
}

void frmTreesImpl::reinitGUITreesList() {
    TVC_TRACE_METHOD();
    vkOverrideCursor wait(Qt::WaitCursor);
    Guarded([&] {
        // Both the entries and the duplicate filter are emptied, so each showing starts afresh.
        clearGUITreesList();
        clearTreeNames();
        bool added = false;
        if (m_ListConnectedTrees) {
            krnConnectionEngine connections;
            for (const absTree& tree : connections.getConnectedTrees()) {
                addTree(tree.getTreeName());
                added = true;
            }
        }
        // A scan runs when asked or when the connected trees added nothing, so with both flags
        // false it still runs.
        if (m_ScanTrees || !added) {
            bcpScanner scanner;
            const absTreeList found = scanner.getTreeList();
            if (found.empty())
                m_pSLPWarning->show();
            for (const absTree& tree : found)
                addTree(tree.getTreeName());
        }
    });
    // After Guarded, so a partly filled list still gets a current entry.
    if (QTreeWidgetItem* first = ui->ListView_Trees->topLevelItem(0))
        ui->ListView_Trees->setCurrentItem(first);
}

QString frmTreesImpl::getSelectedTree() {
    TVC_TRACE_METHOD();
    const QList<QTreeWidgetItem*> selected = ui->ListView_Trees->selectedItems();
    if (selected.isEmpty()) {
        CTrace::Debug("frmTreesImpl::getSelectedTree(): There is no server Selected");
        return QString();
    }
    const QString tree = selected.first()->text(0);
    CTrace::Debug("frmTreesImpl::getSelectedTree(): [%s]", tree.toUtf8().constData());
    return tree;
}

void frmTreesImpl::SelectTree() {
    TVC_TRACE_METHOD();
    // With nothing selected, the picker stays open and the field is untouched.
    if (ui->ListView_Trees->selectedItems().isEmpty())
        return;
    const QString tree = getSelectedTree();
    // The field is written only with an attached engine and login dialog; the picker closes either
    // way.
    if (isguiLoginEngineAttached() && getguiLoginEngine()->isfrmLoginImplAttached())
        getguiLoginEngine()->getfrmLoginImpl()->setTreeString(tree);
    CTrace::Debug("SELECTED TREE: [%s]\n", tree.toUtf8().constData());
    close();
}

QString frmTreesImpl::getTreeNameByServerName(const QString& aServerName) {
    TVC_TRACE_METHOD();
    TVC_ASSERT(!aServerName.isEmpty());
    return QString();
}

void frmTreesImpl::clearTreeNames() {
    m_TreeNames.clear();
}

bool frmTreesImpl::containsTreeName(const std::string& name) const {
    // Names are compared upper-cased: after Tree1, TREE1 is found and not added again.
    return std::find(m_TreeNames.begin(), m_TreeNames.end(), ConvertToUpper(name)) != m_TreeNames.end();
}

void frmTreesImpl::addTreeName(const std::string& name) {
    m_TreeNames.push_back(ConvertToUpper(name));
}

void frmTreesImpl::addTreeNames(const std::list<std::string>& names) {
    for (const std::string& name : names)
        addTreeName(name);
}

void frmTreesImpl::ListViewTrees_SelectionChanged() {
    TVC_TRACE_METHOD();
    ui->PushButton_Select->setEnabled(!ui->ListView_Trees->selectedItems().isEmpty());
}

void frmTreesImpl::ListViewTrees_DoubleClicked(QTreeWidgetItem* item) {
    TVC_TRACE_METHOD();
    // SelectTree reads the list's selection, not this item; the item is only checked for null.
    if (item != nullptr)
        Guarded([this] { SelectTree(); });
}

void frmTreesImpl::onSelect() {
    TVC_TRACE_METHOD();
    vkOverrideCursor wait(Qt::WaitCursor);
    Guarded([this] { SelectTree(); });
}
