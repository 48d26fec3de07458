// Shows each dialog of the settings on a real X server with typical contents and
// keeps a picture of it, for a person to look at; the test checks that a
// picture of the dialog's own size with more than one colour came out.
#include "frmConfigurationImpl.h"
#include "frmServerPropertiesImpl.h"
#include "frmTreePropertiesImpl.h"
#include "settingsWorkstation.h"
#include "tvcScreenshot.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

void capture(QWidget& window, const QString& name) {
    tvctest::captureWindow(window, TVC_SCREENSHOT_DIR, name);
}

TEST(SettingsScreenshots, eachDialogWithTypicalContents) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    SettingsWorkstation ws;
    ws.writeUser("LdapConf.ini", "[Main]\nEnableLDAPContextlessLogin=1\nEnableLDAPContextSearchScope=1\n"
                                 "Trees=ACME;EXAMPLE;\nServers=LDAP1.ACME.COM;LDAP2.ACME.COM;FS1;\n");
    ws.writeUser("LdapServerProperties.ini", "[LDAP1.ACME.COM]\nSearchTimeout=30\nConnectionTimeout=5\n"
                                             "EcryptedPort=636\nCertificateNameandLocation=/etc/ssl/certs/acme.pem\n");
    ws.writeUser("LdapTreeProperties.ini", "[ACME]\nSearchContextAndSubtree=1\n"
                                           "Contexts=O=Acme;OU=Sales.O=Acme;OU=Dev.O=Acme;\n");

    frmConfigurationImpl configuration;
    capture(configuration, "frmConfiguration");
    auto* servers = configuration.findChild<QListWidget*>("listBox_Servers");
    servers->setCurrentRow(1);
    capture(configuration, "frmConfiguration-server-selected");

    frmServerPropertiesImpl& server = *configuration.getServerPropertiesDialog();
    server.setWindowTitle("Server Properties: LDAP1.ACME.COM");
    server.setServerName("LDAP1.ACME.COM");
    capture(server, "frmServerProperties");

    frmTreePropertiesImpl& tree = *configuration.getTreePropertiesDialog();
    tree.setWindowTitle("Tree Properties: ACME");
    tree.setTreeName("ACME");
    capture(tree, "frmTreeProperties");
}

} // namespace
