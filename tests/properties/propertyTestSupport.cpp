/*
 * Implements the property-test workstation: a private HOME, the GUI property engine, login through
 * the kernel login engine, and opening the property dialog for an entry the way the tray tool
 * does. open() sets server and path on the kernel engine reached through the GUI engine, then
 * drives the dialog; setPageOptions writes the page switches into the simulated network's file
 * tree, and tabTitles reads the dialog's main tab widget.
 */
#include "propertyTestSupport.h"

#include "absLoginObject.h"
#include "frmBREPropertyImpl.h"
#include "krnLoginEngine.h"
#include "krnTEPropertyEngine.h"

#include <QTabWidget>

#include <filesystem>

namespace tvctest {

// m_homeEnv can use m_home here because m_home is declared before it, and HOME is set before the
// engine is created.
PropertyWorkstation::PropertyWorkstation()
    : m_homeEnv("HOME", m_home.path().c_str()), m_engine(std::make_unique<guiTEPropertyEngine>()) {}

PropertyWorkstation::~PropertyWorkstation() {
    // The dialogs go before the network they show.
    m_engine.reset();
}

krnTEPropertyEngine& PropertyWorkstation::krn() {
    return *m_engine->getkrnTEPropertyEngine();
}

void PropertyWorkstation::login(const std::string& user, const std::string& context, const std::string& password) {
    absLoginObject object;
    object.setUserName(user);
    object.setContext(context);
    object.setPassword(password);
    object.setTree("ACME");
    object.setServer("FS1");
    krnLoginEngine engine;
    engine.doLoginOperation(&object);
}

frmBREPropertyImpl* PropertyWorkstation::open(const std::string& entryPath, bool rightsOnly) {
    frmBREPropertyImpl* dialog = m_engine->getPropertyForm();
    krn().setServerName("FS1");
    krn().setEntryPath(entryPath);
    // With rightsOnly false setRightsOnlyMode is not called at all.
    if (rightsOnly)
        dialog->setRightsOnlyMode(true);
    dialog->hide();
    dialog->resetTreeView();
    dialog->refreshPropertyForm();
    dialog->show();
    return dialog;
}

void PropertyWorkstation::setPageOptions(bool fileFolder, bool rights, bool volumeInformation, bool volumeStatistics) {
    // Each switch becomes "yes" or "no", e.g. setPageOptions(true, false, true, true) writes
    // Tarvex_Rights=no and yes for the other three.
    const auto yes = [](bool on) { return on ? "yes" : "no"; };
    std::filesystem::create_directories(m_net.path("/etc/opt/tarvex/tvc"));
    writeFile(m_net.path("/etc/opt/tarvex/tvc/file_browser.conf"),
              std::string("File_Folder_Information=") + yes(fileFolder) + "\nTarvex_Rights=" + yes(rights) +
                  "\nVolume_Information=" + yes(volumeInformation) + "\nVolume_Statistics=" + yes(volumeStatistics) +
                  "\n");
}

QStringList tabTitles(const frmBREPropertyImpl* dialog) {
    const auto* tabs = dialog->findChild<QTabWidget*>("TabWidget_Main");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

} // namespace tvctest
