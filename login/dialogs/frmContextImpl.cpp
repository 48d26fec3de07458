// Runs the context picker. Before it shows, the typed tree name is resolved and probed; a tree
// that cannot be read is reported in a warning, and the picker stays hidden. The view fetches
// containers through m_TreeSource, and Select makes the chosen container's name canonical in the
// tree and hands it to the login dialog's context box. Hiding empties the view, restores its root
// label and greys Select, so each showing starts from the root.
#define TVC_REVISION "$Revision: 3273 $"

#include "frmContextImpl.h"

#include "BCP.h"
#include "QDS.h"
#include "frmLoginImpl.h"
#include "guiLoginEngine.h"
#include "tvcLoginPictures.h"
#include "tvcNetworkPictures.h"
#include "tvcTr.h"
#include "ui_frmContext.h"
#include "vkBDAPTreeView.h"
#include "vkMessageBox.h"
#include "vkOverrideCursor.h"
#include "vkTreeViewRootItem.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The catalogue text with the tree name in place of its "%s", kept within the
// 400 bytes the message allows however long the name is.
std::string cannotAccessTree(const std::string& tree) {
    // Example with the untranslated text of 23 bytes, 21 without "%s": room is 399 - 21 = 378, so
    // a 500-byte tree name is cut to at most 378 bytes and the whole message to at most 399.
    constexpr std::size_t Limit = 399;
    std::string text = tvcTrUtf8("Cannot access tree \"%s\"");
    const std::size_t at = text.find("%s");
    // A translation without "%s" is returned without the name, cut to the limit.
    if (at == std::string::npos)
        return text.substr(0, Limit);
    std::string name = tree;
    // A catalogue text of 401 bytes or more leaves no room, and the name is left out entirely.
    const std::size_t room = Limit > text.size() - 2 ? Limit - (text.size() - 2) : 0;
    if (name.size() > room) {
        name.resize(room);
        // Never cut a UTF-8 character in two.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back();
        // Continuation bytes go first, then the lead byte they belonged to; when the cut falls
        // just after a complete multibyte character, that character goes too, which still leaves
        // valid UTF-8.
        if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0x80) != 0)
            name.pop_back();
    }
    return text.replace(at, 2, name);
}

} // namespace

frmContextImpl::frmContextImpl(guiLoginEngine* engine)
    : frmContext(nullptr, nullptr, false, {}), guiLoginEngineHolder(engine), guiExceptionProcessor(this) {
    setWindowIcon(QIcon(tvcLoginPictures::organization()));
    ui->PixmapLabel_LogoBox->setPixmap(tvcNetworkPictures::logo());

    vkBDAPTreeView* view = ui->BDAPTreeView;
    view->setColumnCount(1);
    view->setHeaderLabels({tvcTr("eVantry")});
    view->setColumnWidth(0, view->width() - 5);
    resetTreeView();

    view->associateIcon("Organization", tvcLoginPictures::organization());
    view->associateIcon("Organizational Unit", tvcLoginPictures::organizationalUnit());
    view->associateIcon("Country", tvcLoginPictures::country());
    view->associateIcon("Locality", tvcLoginPictures::locality());
    // The view reads through m_TreeSource, which lists only the five classes added below; "domain"
    // is the one class without an icon associated above.
    view->setTreeSource(&m_TreeSource);
    for (const char* className : {"Organization", "Organizational Unit", "Country", "domain", "Locality"})
        m_TreeSource.addClassFilter(className);
}

frmContextImpl::~frmContextImpl() = default;

vkBDAPTreeView* frmContextImpl::getTreeView() const {
    vkBDAPTreeView* BDAPTreeView = ui->BDAPTreeView;
    TVC_ASSERT(BDAPTreeView != 0);
    return BDAPTreeView;
}

void frmContextImpl::resetTreeView() {
    vkTreeViewRootItem* root = ui->BDAPTreeView->getRootItem();
    root->setText(0, tvcTr("eVantry"));
    root->setIcon(0, QIcon(tvcNetworkPictures::tree()));
}

void frmContextImpl::prepareTree() {
    if (m_TreeName.isEmpty())
        TVC_THROW(tvcTrUtf8("You didn't specify a tree name"), 0);
    vkOverrideCursor wait(Qt::WaitCursor);
    const std::string typed = m_TreeName.toUtf8().toStdString();
    std::string resolved = typed;
    try {
        // A name that ResolveTree cannot resolve is tried as typed, so a failed resolution alone
        // never stops the picker.
        BCP::ResolveTree(&resolved);
    } catch (const bcpException&) {
        resolved = typed;
    }
    try {
        // Only proves that the tree can be reached; the user opens the root to browse.
        QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
        context.setTree(resolved);
        absQDSObject root;
        root.setName("[Root]");
        context.obtainSubordinates(root, "");
    } catch (const bcpException& e) {
        tvcTraceException(e);
        // The message quotes the name as the user typed it, not the resolved form.
        TVC_THROW(cannotAccessTree(typed), 0);
    }
    // The root label and the tree source change only after the probe succeeded, so a tree that
    // fails leaves the view as resetTreeView set it.
    ui->BDAPTreeView->getRootItem()->setText(0, QString::fromUtf8(resolved.c_str()));
    m_TreeSource.setTreeName(resolved);
}

void frmContextImpl::setVisible(bool visible) {
    // The window is hidden first, then the view is emptied and its root label restored; Select
    // stays greyed until the next selection.
    if (!visible) {
        frmContext::setVisible(false);
        ui->BDAPTreeView->clear();
        resetTreeView();
        ui->PushButton_OK->setEnabled(false);
        return;
    }
    try {
        // The base shows the window only when prepareTree returned; after a throw only the warning
        // appears.
        prepareTree();
        frmContext::setVisible(true);
    } catch (const bcpException& e) {
        // The login dialog's onContextClicked holds a wait cursor around the showing; the arrow
        // overrides it while the warning waits for OK.
        vkOverrideCursor arrow(Qt::ArrowCursor);
        // The text carries the typed tree name: shown as it is, never as markup.
        vkMessageBox box(QMessageBox::Warning, tvcTr("Tarvex Security Message"), tvcTr(e.getDescription().c_str()),
                         this);
        box.addAnswer(tvcTr("&OK"), 0);
        box.ask(0);
    }
}

void frmContextImpl::onBDAPTreeViewSelectionChanged() {
    // Select is enabled only while the selected object differs from an empty absQDSObject, so
    // clearing the selection greys it again.
    Guarded([this] { ui->PushButton_OK->setEnabled(!(ui->BDAPTreeView->getSelectedQDSObject() == absQDSObject())); });
}

void frmContextImpl::onPushButtonCancelClicked() {
    Guarded([this] { close(); });
}

void frmContextImpl::onPushButtonOkClicked() {
    vkOverrideCursor wait(Qt::WaitCursor);
    Guarded([this] {
        const absQDSObject selected = ui->BDAPTreeView->getSelectedQDSObject();
        // A selection without a name is refused before any directory work.
        if (selected.getName().empty())
            TVC_THROW(tvcTrUtf8("Invalid selection."), 0);
        // With no engine attached there is no login dialog to fill, and Select only closes the
        // picker.
        if (isguiLoginEngineAttached()) {
            std::string tree = m_TreeName.toUtf8().toStdString();
            // Resolved again from the typed name, here without a fallback: a resolution failure
            // ends the lambda before close(), and the picker stays open.
            BCP::ResolveTree(&tree);
            QDS::qdsContext context(QDS::qdsContext::CONTENT_MANAGE);
            context.setTree(tree);
            context.addFlags(4);
            const std::string canonical = context.CanonicalizeName(selected.getName());
            // The name is handed over only when the engine holds a login dialog; its
            // setContextString strips the type prefixes before showing it.
            if (getguiLoginEngine()->isfrmLoginImplAttached())
                getguiLoginEngine()->getfrmLoginImpl()->setContextString(QString::fromUtf8(canonical.c_str()));
        }
        close();
    });
}
