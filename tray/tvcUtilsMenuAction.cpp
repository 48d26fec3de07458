/*
 * Routes each trigger of the action through StubMenuChosen, which logs the stored tree name and
 * emits it, so one receiver slot can tell which tree's entry was chosen.
 */
#include "tvcUtilsMenuAction.h"

#include "tvcConventions.h"

tvcUtilsMenuAction::tvcUtilsMenuAction(const QString& text, const QIcon& icon, const QKeySequence& accel,
                                       QObject* parent, const QString& name, const std::string& treeName)
    : QAction(icon, text, parent), m_TreeName(treeName) {
    TVC_TRACE_METHOD();
    setShortcut(accel);
    setObjectName(name);
    // Connected in the private constructor, so every public constructor sets this up before its
    // own receiver connection.
    connect(this, &QAction::triggered, this, &tvcUtilsMenuAction::StubMenuChosen);
}

tvcUtilsMenuAction::~tvcUtilsMenuAction() = default;

void tvcUtilsMenuAction::StubMenuChosen() {
    TVC_TRACE_METHOD();
    CTrace::Debug("Menu Choosen for tree %s", m_TreeName.c_str());
    emit onUtilsMenuActivated(std::string(m_TreeName));
}
