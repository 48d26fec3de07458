#pragma once

#include "frmMount.h"
#include "guiExceptionProcessor.h"
#include "guiFileSystemEngineHolder.h"
#include "guiMountEngineHolder.h"
#include "tvcConventions.h"

#include <QString>

#include <memory>
#include <string>

class frmConfirmationVOSAImpl;
class frmLoginImpl;
class frmSelectBRDirBaseImpl;
class frmSelectDirectoryImpl;
class guiFileSystemEngine;
class guiLogin;
class guiLoginEngine;
class krnOptionsEngine;
class MapComboBox;
class QLineEdit;
class QCheckBox;

// The map dialog: maps a directory of a file server at a link named by a
// local location and a map name. Before mapping it makes sure the user is
// authenticated to the server (with an identity the user already has in the
// server's tree, else through a login dialog of its own), asks before
// replacing a mapping at the same link, can remember the mapping for
// start-up and offers to open the file manager on the new link.
class frmMountImpl : public frmMount,
                     public guiMountEngineHolder,
                     public guiFileSystemEngineHolder,
                     public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmMountImpl(guiMountEngine* engine);
    ~frmMountImpl() override;

    // Showing resets the dialog: the default location, no name, no remote
    // path, the start-up box unchecked (and disabled for root).
    void setVisible(bool visible) override;

    void setLocalPath(const QString& path);
    // Opens the file manager on a local path.
    void doBrowse(std::string path);

    QString getLocalText() const;
    QString getRemoteText() const;
    QString getMapNameText() const;
    krnOptionsEngine* getOptionsEngine() const { return m_pOptionsEngine.get(); }
    frmLoginImpl* getMountLoginForm() const;
    frmLoginImpl* getSelectLoginForm() const;
    frmSelectBRDirBaseImpl* getSelectBRDirectory() const { return m_SelectBRDirectory.get(); }
    frmSelectDirectoryImpl* getSelectDirectory() const { return m_SelectDirectory.get(); }
    frmConfirmationVOSAImpl* getConfirmationVOSA() const { return m_pConfirmationVOSA.get(); }
    MapComboBox* getMapComboBox() const;

public slots:
    void onMount() override;
    void onMoreLocal() override;
    void onMoreBrannic() override;
    virtual void onItemActivation(int index);
    void CheckBox_StartupMount_toggled(bool on) override;
    void onStartVosaWizardClicked();
    void onMountLogin(std::string server);
    void onSelectLogin(std::string server);
    void onMountPathSelected(std::string server, std::string path);

private:
    enum class LoginFor { Mapping, Chooser };

    // The mapping itself, under the wait cursor; what it throws is reported by onMount.
    void mountUnderWaitCursor(const std::string& server, const std::string& path);
    // True when the user is authenticated to the server; otherwise brings up
    // the login dialog of the engine and answers false.
    bool loginOnDemand(const std::string& server, guiLoginEngine& engine, LoginFor purpose);
    void showChooserFor(const std::string& server);
    void rememberForStartup(const std::string& linkPath, const std::string& server);
    void showError(const QString& text);

    // The options engine outlives the login engines that hold it.
    std::unique_ptr<krnOptionsEngine> m_pOptionsEngine;
    std::unique_ptr<guiLoginEngine> m_pMountLoginEngine;
    std::unique_ptr<guiLoginEngine> m_pSelectLoginEngine;
    std::unique_ptr<frmConfirmationVOSAImpl> m_pConfirmationVOSA;
    std::unique_ptr<guiLogin> m_pLogin;
    std::unique_ptr<guiFileSystemEngine> m_pFileSystemEngine;
    std::unique_ptr<frmSelectBRDirBaseImpl> m_SelectBRDirectory;
    std::unique_ptr<frmSelectDirectoryImpl> m_SelectDirectory;
};
