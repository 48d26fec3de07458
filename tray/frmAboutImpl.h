#pragma once

#include "frmAbout.h"

#include <QString>

#include <string>

// The tray program's about box: the product's version from the version file,
// the state of the client's packages, the running kernel and the versions of
// the client's kernel module and daemon. Everything is read again at each show.
class frmAboutImpl : public frmAbout {
    Q_OBJECT
public:
    frmAboutImpl();
    ~frmAboutImpl() override;

    // Showing refreshes the banner, draws the box, then reads versions and packages.
    void setVisible(bool visible) override;

    void setLocalizedLogo();
    void loadVersionAndPackages();
    // One row per line "name,status,version,release"; empty fields keep their column.
    void addPackageInfo(const std::string& text);
    void setKernelInfo();
    void clearGUIList();

    // The address of the product's overview page.
    static const char* productPageAddress();

public slots:
    void TarvexLabel_Link_leftClickedURL(const QString& address);
};
