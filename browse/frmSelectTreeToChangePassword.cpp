#include "frmSelectTreeToChangePassword.h"

#include "ConnectionsView.h"
#include "absTree.h"
#include "guiLoginEngine.h"
#include "tvcTr.h"

#include <type_traits>
#include <typeinfo>
#include <utility>

#if __has_include("frmChangePassImpl.h")
#include "frmChangePassImpl.h"
#endif

namespace {

// Whether the login engine keeps a change-password dialog (it gains one as that family grows).
template <class Engine, class = void> struct KeepsChangePasswordDialog : std::false_type {};
template <class Engine>
struct KeepsChangePasswordDialog<Engine, std::void_t<decltype(std::declval<Engine&>().getfrmChangePassImpl()),
                                                     decltype(std::declval<Engine&>().showChangePassForm())>>
    : std::true_type {};

// Hands the tree to the engine's change-password dialog and opens it.
template <class Engine> void openChangePassword(Engine& engine, const absTree& tree) {
    if constexpr (KeepsChangePasswordDialog<Engine>::value) {
        engine.getfrmChangePassImpl()->setTree(tree);
        engine.showChangePassForm();
    } else {
        (void)engine;
        (void)tree;
        tvc::conventions::throwTraced(
            bcpException(tvcTrUtf8("The change-password dialog is not available"), 0, __FILE__, __LINE__, "Undefined"));
    }
}

} // namespace

frmSelectTreeToChangePassword::frmSelectTreeToChangePassword(guiLoginEngine* engine) : guiLoginEngineHolder(engine) {
    TVC_TRACE_METHOD();
    setWindowTitle(tvcTr("Tarvex Tree Connections"));
    setInfoText(tvcTr("You are attached to the following:"));
    setActionButtonText(tvcTr("Select"));
    setShowTrees(true);
    setShowConnections(false);
}

frmSelectTreeToChangePassword::~frmSelectTreeToChangePassword() {
    TVC_TRACE_METHOD();
}

void frmSelectTreeToChangePassword::onAction() {
    TVC_TRACE_METHOD();
    try {
        const absConnectionObject* record = connectionsView()->getSelectedConnection();
        if (record == nullptr)
            return;
        if (typeid(*record) == typeid(absTree)) {
            const absTree tree = static_cast<const absTree&>(*record);
            openChangePassword(*getguiLoginEngine(), tree);
        }
        hide();
    } catch (const bcpException& e) {
        ProcessException(e);
    }
}
