// Shows each dialog of the settings on a real X server with typical contents and
// keeps a picture of it, for a person to look at; the test checks that a
// picture of the dialog's own size with more than one colour came out.
#include "frmConfigurationImpl.h"
#include "frmServerPropertiesImpl.h"
#include "frmTreePropertiesImpl.h"
#include "settingsWorkstation.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

#ifndef TVC_SCREENSHOT_DIR
#error "TVC_SCREENSHOT_DIR must name the folder for the pictures"
#endif

namespace {

void capture(QWidget& dialog, const QString& name) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(200); // let the window manager-less server finish painting
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(dialog.winId());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), dialog.size());
    const QImage image = picture.toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3u) << "an empty picture";
    QDir().mkpath(TVC_SCREENSHOT_DIR);
    EXPECT_TRUE(picture.save(QString(TVC_SCREENSHOT_DIR) + "/" + name + ".png"));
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
