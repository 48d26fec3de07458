#pragma once

#include "frmSelectBRDirBase.h"
#include "guiExceptionProcessor.h"
#include "guiFileSystemEngine.h"

#include <QString>

#include <string>

class BRDirectoryView;

// The dialog in which the user picks a volume or directory on a file server.
// It lists the servers each time it is shown with an empty view, empties the
// view whenever it hides, and hands an accepted choice on only through
// onPathSelected (server name, entry path such as "SYS:public/doc/").
class frmSelectBRDirBaseImpl : public frmSelectBRDirBase, public guiExceptionProcessor {
    Q_OBJECT
public:
    frmSelectBRDirBaseImpl();
    ~frmSelectBRDirBaseImpl() override;

    void setFormCaption(const QString& caption);
    void setScanServers(bool scan);
    void setServer(const std::string& name);
    std::string getServer() const { return m_serverName; }
    void setDir(const QString& path);
    // Shows the text (UTF-8) as it is, without markup.
    void setPathText(const std::string& text);

    // The view and both buttons together.
    void setEnabledUserControls(bool enabled);
    void EnableUserControls() { setEnabledUserControls(true); }
    void DisableUserControls() { setEnabledUserControls(false); }

    BRDirectoryView* directoryView() const;

    // Showing fills an empty view with the servers; hiding empties it.
    void setVisible(bool visible) override;

public slots:
    void onDirectoryChanged();
    void onOkPressed() override;
    void onCancelPressed() override;

signals:
    void onPathSelected(std::string serverName, std::string entryPath);

private:
    void fillServerList();

    guiFileSystemEngine m_fileSystemEngine;
    std::string m_serverName;
};
