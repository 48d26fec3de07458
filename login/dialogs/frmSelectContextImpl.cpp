/*
 * Connects the context chooser to the login engine. The records arrive through setContextList. A
 * Select click or a double click hands the entry to applyAndClose, which writes the entry's text
 * into the login dialog's context field. It then finds the record with that context to fill the
 * tree field. Select is enabled only while an entry is selected, and Close just closes.
 */
#include "frmSelectContextImpl.h"

#include "frmLoginImpl.h"
#include "guiLoginEngine.h"
#include "tvcNetworkPictures.h"
#include "tvcStringUtils.h"
#include "ui_frmSelectContext.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const char* const UndefinedTree = "UNDEFINED TREE";
}

frmSelectContextImpl::frmSelectContextImpl(guiLoginEngine* engine)
    : frmSelectContext(nullptr, nullptr, false, {}), guiLoginEngineHolder(engine), guiExceptionProcessor(this) {
    TVC_TRACE_METHOD();
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());
    // Leaves a 5-pixel margin so the single column fits inside the list.
    ui->listView_Context->setColumnWidth(0, ui->listView_Context->width() - 5);
    m_pEngine = getguiLoginEngine();
}

frmSelectContextImpl::~frmSelectContextImpl() {
    TVC_TRACE_METHOD();
}

void frmSelectContextImpl::setContextList(const std::list<absConnection>& contexts) {
    TVC_TRACE_METHOD();
    m_ContextList = contexts;
}

std::list<absConnection> frmSelectContextImpl::getContextList() const {
    TVC_TRACE_METHOD();
    return m_ContextList;
}

void frmSelectContextImpl::setVisible(bool visible) {
    if (visible)
        TVC_TRACE_METHOD();
    frmSelectContext::setVisible(visible);
}

void frmSelectContextImpl::setTreeByContext(const std::string& context) {
    // getContextList returns a copy, and the first record with the exact context wins; with no
    // match the tree field keeps its text. Example: a record with context OU=Sales and tree tree1
    // turns the text OU=Sales into the tree TREE1.
    for (const absConnection& record : getContextList()) {
        if (record.getContext() != context)
            continue;
        if (record.getTree() != UndefinedTree)
            m_pEngine->getfrmLoginImpl()->setTreeString(QString::fromUtf8(ConvertToUpper(record.getTree()).c_str()));
        return;
    }
}

void frmSelectContextImpl::applyAndClose(const QTreeWidgetItem* item) {
    Guarded([&] {
        // A Select with nothing selected, or a login dialog that is not attached, writes nothing,
        // but the chooser still closes.
        if (item != nullptr && m_pEngine->isfrmLoginImplAttached()) {
            // The entries show the contexts as UTF-8 text, so the same bytes find their record.
            const QString text = item->text(0);
            m_pEngine->getfrmLoginImpl()->setContextString(text);
            setTreeByContext(text.toUtf8().toStdString());
        }
    });
    // Outside Guarded, so the chooser closes even when applying threw.
    close();
}

void frmSelectContextImpl::pushButton_Select_clicked() {
    TVC_TRACE_METHOD();
    const QList<QTreeWidgetItem*> selected = ui->listView_Context->selectedItems();
    applyAndClose(selected.isEmpty() ? nullptr : selected.first());
}

void frmSelectContextImpl::onListViewContextDoubleClicked(QTreeWidgetItem* item) {
    TVC_TRACE_METHOD();
    applyAndClose(item);
}

void frmSelectContextImpl::onListViewContextSelectionChanged() {
    TVC_TRACE_METHOD();
    ui->PushButton_Select->setEnabled(!ui->listView_Context->selectedItems().isEmpty());
}

void frmSelectContextImpl::pushButton_Close_clicked() {
    TVC_TRACE_METHOD();
    close();
}
