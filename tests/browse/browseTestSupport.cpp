/*
 * Test helpers for the browse views. BrowseWorkstation builds the sample simulated network, points
 * HOME at a private temporary folder, and logs in through krnLoginEngine with the fields the login
 * dialog would fill. ErrorDialogWatch installs a modal answer that fails the test on any dialog
 * other than the error dialog. For each error dialog it records the count, code, description,
 * parent and cursor, then closes the dialog with OK.
 */
#include "browseTestSupport.h"

#include "absLoginObject.h"
#include "frmExceptionImpl.h"
#include "krnLoginEngine.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tvctest {

// m_homeEnv reads m_home's path, so m_home must be declared, and therefore built, before it.
BrowseWorkstation::BrowseWorkstation() : m_net(SimNet::sampleDescription()), m_homeEnv("HOME", m_home.path().c_str()) {}

void BrowseWorkstation::login(const std::string& user, const std::string& context, const std::string& password,
                              const std::string& tree, const std::string& server) {
    absLoginObject object;
    object.setUserName(user);
    object.setContext(context);
    object.setPassword(password);
    object.setTree(tree);
    object.setServer(server);
    // Empty tree or server fields go to the engine unchanged; loginEveryone relies on this for a
    // login to a server only.
    krnLoginEngine engine;
    engine.doLoginOperation(&object);
}

void BrowseWorkstation::loginEveryone() {
    login("alice", "Sales.Acme", "alice123", "ACME", "");
    login("grace", "Research.Globex", "grace123", "GLOBEX", "");
    login("admin", "Acme", "acme-admin", "", "ACME-FS2");
}

ErrorDialogWatch::ErrorDialogWatch()
    : m_answer([this](QDialog& dialog) {
          auto* error = dynamic_cast<frmExceptionImpl*>(&dialog);
          ASSERT_NE(error, nullptr) << "a dialog other than the error dialog";
          ++m_shown.count;
          m_shown.code = error->getException().getCode();
          m_shown.description = error->getException().getDescription();
          m_shown.parent = error->parentWidget();
          // The cursor is read while the dialog is still up, before OK closes it.
          const QCursor* cursor = QApplication::overrideCursor();
          m_shown.arrowCursor = cursor != nullptr && cursor->shape() == Qt::ArrowCursor;
          error->findChild<QPushButton*>("PushButton_Ok")->click();
      }) {}

} // namespace tvctest
