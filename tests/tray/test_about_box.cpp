// The about box against a simulated installation: the version file, a package
// manager and a web opener on PATH that record how they were started.
#include "frmAboutImpl.h"
#include "vkModal.h"
#include "vkUrlLabel.h"

#include "tvcTestSupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using tvctest::readFile;
using tvctest::ScopedEnv;
using tvctest::TempDir;
using tvctest::writeFile;

namespace {

// Writes a shell script at the path and marks it executable (0755), so that a lookup on PATH finds
// it and runs it in place of the real tool; the fake programs below only record how they were
// started.
void writeProgram(const std::string& path, const std::string& script) {
    writeFile(path, "#!/bin/sh\n" + script);
    ::chmod(path.c_str(), 0755);
}

// Splits text at each newline into lines without their newline: "a\nb\n" and "a\nb" both give
// {"a", "b"}, an empty text gives no lines, and "a\n\nb" keeps the empty middle line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        // When no newline is left, find gives npos, the substr above takes the rest and start
        // jumps to the end to stop the loop; otherwise start moves just past the newline.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

class AboutBoxTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the two folders, then the variables, then the box.
    // The box is therefore created with TVC_SYSROOT and HOME naming root and PATH starting with
    // bin, so the fake programs come before any real ones. The three desktop session variables are
    // passed null, and each test sets the one it needs.
    AboutBoxTest()
        : sysroot("TVC_SYSROOT", root.path().c_str()), home("HOME", root.path().c_str()),
          path("PATH", (bin.path() + ":" + std::getenv("PATH")).c_str()), gnome("GNOME_DESKTOP_SESSION_ID", nullptr),
          windowManager("WINDOWMANAGER", nullptr), kde("KDE_FULL_SESSION", nullptr) {
        // The package manager answers from rpm.out and notes its arguments and language.
        writeProgram(bin.file("rpm"), "dir=$(dirname \"$0\")\n"
                                      "printf '%s\\n' \"$@\" > \"$dir/rpm.args\"\n"
                                      "printf '%s\\n' \"$LANG\" > \"$dir/rpm.lang\"\n"
                                      "cat \"$dir/rpm.out\"\n");
        // Both web openers write their own path ($0) and then each argument, one per line, into
        // opener.args beside them, so the first line tells which one ran.
        for (const char* opener : {"gnome-open", "kfmclient"})
            writeProgram(bin.file(opener), "printf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/opener.args\"\n");
    }

    // The version file and the module file go to their installed paths inside root, the folder
    // TVC_SYSROOT names.
    void versionFile(const std::string& text) { writeFile(installed("/opt/tarvex/tvc/bin/tvc_ver.txt"), text); }
    void moduleFile(const std::string& text) { writeFile(installed("/proc/tvxfs/Version"), text); }
    // Prefixes the path with root and creates the folders above the file: for
    // "/proc/tvxfs/Version" it creates root/proc/tvxfs and returns root/proc/tvxfs/Version.
    std::string installed(const std::string& path) {
        const std::string full = root.path() + path;
        std::filesystem::create_directories(full.substr(0, full.rfind('/')));
        return full;
    }

    QString productName() { return about.findChild<QLabel*>("TextLabel_ProductName")->text(); }
    // Reads four columns from every top-level row of the package list in display order; the tests
    // expect name, status, version and release.
    std::vector<std::vector<std::string>> packageRows() {
        std::vector<std::vector<std::string>> rows;
        auto* list = about.findChild<QTreeWidget*>("listView_RPMS");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            std::vector<std::string> row;
            for (int column = 0; column < 4; ++column)
                row.push_back(list->topLevelItem(i)->text(column).toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    std::string kernelPage() {
        return about.findChild<QTextBrowser*>("textBrowser_KernelInfo")->toPlainText().toStdString();
    }
    // Hides the box before showing it, so a box still open from an earlier call is shown anew; the
    // tests expect each showing to read the version file, the package manager and the kernel
    // details again.
    void show() {
        about.hide();
        about.showNormal();
    }

    TempDir root;
    TempDir bin;
    ScopedEnv sysroot, home, path, gnome, windowManager, kde;
    frmAboutImpl about;
};

TEST_F(AboutBoxTest, theProductLabelShowsTheFirstVersionLineOfTheVersionFile) {
    struct Case {
        const char* file;
        const char* label;
    };
    // Each case pairs a version file with the label it should give. Product_Version and Version
    // both count in any letter case, and spaces and braces around the value are dropped. The first
    // version line wins over a later one. A key that only ends in Version does not count, and with
    // no version line the built-in product name is shown.
    const Case cases[] = {
        {"Product_Version=Tarvex Client 3.0.0 for Linux\n", "Tarvex Client 3.0.0 for Linux"},
        {"version=  {3.1 SP1}  \n", "3.1 SP1"},
        {"PRODUCT_VERSION=4.0\nVersion=5.0\n", "4.0"},
        {"Packages=a\nSomeVersion=9\n", "Tarvex Client 2.0 SP2 for Linux"},
    };
    for (const Case& c : cases) {
        // A fresh box for each case, so a label left from an earlier case cannot pass for this
        // one's.
        frmAboutImpl fresh;
        versionFile(c.file);
        fresh.showNormal();
        EXPECT_EQ(fresh.findChild<QLabel*>("TextLabel_ProductName")->text().toStdString(), c.label) << c.file;
    }

    // Each showing reads the file again.
    versionFile("Version=6.0\n");
    show();
    EXPECT_EQ(productName(), "6.0");
}

TEST_F(AboutBoxTest, packagesAreAskedOfThePackageManagerOneArgumentEachAndListedRowByRow) {
    utsname system{};
    ::uname(&system);
    // On x86_64 the box reads Packages64, elsewhere Packages. The other key is given the decoy
    // "other", so reading the wrong key shows up as a wrong argument list.
    const bool pc64 = std::string(system.machine) == "x86_64";
    versionFile(std::string("Version=3.0\n") + (pc64 ? "Packages=other\nPackages64=" : "Packages64=other\nPackages=") +
                "tarvex-client, tarvex-tvxfs,odd;touch pwned,tarvex-qtgui\n");
    writeFile(bin.file("rpm.out"), "tarvex-client,installed,3.0.0,12\n"
                                   "package tarvex-tvxfs is not installed\n"
                                   "package odd;touch pwned is not installed\n"
                                   "tarvex-qtgui,installed,,7\n");
    show();

    // The names are split at commas and the space after a comma is dropped. Each name reaches the
    // package manager as its own argument after -q and the query format, whose \n is a literal
    // backslash and n.
    EXPECT_EQ(lines(readFile(bin.file("rpm.args"))),
              (std::vector<std::string>{"-q", "--queryformat=%{NAME},installed,%{VERSION},%{RELEASE}\\n",
                                        "tarvex-client", "tarvex-tvxfs", "odd;touch pwned", "tarvex-qtgui"}))
        << "the names reach the package manager as they are, no shell in between";
    // The package manager runs with LANG=C, as its recorded language shows.
    EXPECT_EQ(readFile(bin.file("rpm.lang")), "C\n");
    // The ';' in a name must not start a second command: no file named pwned appears in the root
    // folder.
    EXPECT_FALSE(tvctest::pathExists(root.file("pwned")));
    // An installed line gives its four fields, and its empty version stays empty. A "package ...
    // is not installed" line gives the name, "not installed" and two empty cells.
    EXPECT_EQ(packageRows(), (std::vector<std::vector<std::string>>{
                                 {"tarvex-client", "installed", "3.0.0", "12"},
                                 {"tarvex-tvxfs", "not installed", "", ""},
                                 {"odd;touch pwned", "not installed", "", ""},
                                 {"tarvex-qtgui", "installed", "", "7"},
                             }));

    // The next showing lists afresh, without the rows of the last one.
    writeFile(bin.file("rpm.out"), "tarvex-client,installed,3.0.1,1\n");
    // Only one row now, so each showing clears the list before filling it.
    show();
    EXPECT_EQ(packageRows(), (std::vector<std::vector<std::string>>{{"tarvex-client", "installed", "3.0.1", "1"}}));
}

TEST_F(AboutBoxTest, withoutAPackageManagerOrPackageNamesTheListStaysEmptyAndTheBoxOpens) {
    versionFile("Version=3.0\n");
    writeFile(bin.file("rpm.out"), "tarvex-client,installed,3.0.0,12\n");
    // With neither Packages nor Packages64 in the version file there is nothing to ask, so the
    // package manager is never started and rpm.args never appears.
    show();
    EXPECT_TRUE(packageRows().empty());
    EXPECT_FALSE(tvctest::pathExists(bin.file("rpm.args"))) << "nothing to ask about";

    versionFile("Version=3.0\nPackages=a\nPackages64=a\n");
    ::unlink(bin.file("rpm").c_str());
    // With the package manager deleted and PATH holding only bin, it cannot be started; the box
    // still opens with an empty list and the label from the version file.
    ScopedEnv noPath("PATH", bin.path().c_str());
    show();
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(packageRows().empty());
    EXPECT_EQ(productName(), "3.0");
}

TEST_F(AboutBoxTest, theKernelPageShowsTheRunningKernelAndTheModuleLinesWhenThereAreAny) {
    versionFile("Version=3.0\n");
    utsname system{};
    ::uname(&system);
    // The kernel page's first line is built from uname as "Kernel: " followed by the system name,
    // a space and the release.
    const std::string kernel = std::string("Kernel: ") + system.sysname + " " + system.release;

    show();
    // Without the module file the page holds the kernel line alone.
    EXPECT_EQ(lines(kernelPage()), std::vector<std::string>{kernel});

    // Each Key=Value line of the module file becomes "Key: Value" after the kernel line, in file
    // order, and the <opt> comes through as plain text.
    moduleFile("Tvxfs Version=1.2.0-11\nTvxfsd Version=1.2.0-12\nTvxfs mount=/var/<opt>\n");
    show();
    EXPECT_EQ(lines(kernelPage()), (std::vector<std::string>{kernel, "Tvxfs Version: 1.2.0-11",
                                                             "Tvxfsd Version: 1.2.0-12", "Tvxfs mount: /var/<opt>"}));
}

TEST_F(AboutBoxTest, aLeftClickOnTheLinkOpensTheProductPageWithTheDesktopsOpener) {
    struct Case {
        const char* kdeSession;
        std::vector<std::string> started;
    };
    const std::string address = frmAboutImpl::productPageAddress();
    // Without KDE_FULL_SESSION the GNOME opener gets the address as its one argument; set to true,
    // kfmclient gets exec and then the address.
    const Case cases[] = {
        {nullptr, {bin.file("gnome-open"), address}},
        {"true", {bin.file("kfmclient"), "exec", address}},
    };
    auto* link = about.findChild<vkUrlLabel*>("TarvexLabel_Link");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->url().toStdString(), address);
    EXPECT_EQ(link->text().toStdString(), address);
    for (const Case& c : cases) {
        ScopedEnv session("KDE_FULL_SESSION", c.kdeSession);
        ::unlink(bin.file("opener.args").c_str());
        QTest::mouseClick(link, Qt::LeftButton);
        // The record is written by the opener's own process, so the test polls up to 3 s for it;
        // deleting the record before each click makes sure it comes from this click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !readFile(bin.file("opener.args")).empty(); }, 3000));
        // The opener reports its own path as the first line.
        std::vector<std::string> started = lines(readFile(bin.file("opener.args")));
        EXPECT_EQ(started, c.started);
    }

    ::unlink(bin.file("opener.args").c_str());
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(link, button);
    // Right and middle clicks must start no opener: 300 ms later the record still does not exist.
    QTest::qWait(300);
    EXPECT_FALSE(tvctest::pathExists(bin.file("opener.args")));
}

TEST_F(AboutBoxTest, anOpenerThatCannotBeStartedIsReportedInACriticalBox) {
    ::unlink(bin.file("gnome-open").c_str());
    // No desktop session variable is set, so the box turns to gnome-open, which is gone from the
    // only folder on PATH and cannot be started.
    ScopedEnv noPath("PATH", bin.path().c_str());
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Runs on the dialog that comes up modally, records its caption, text and icon, and rejects it
    // so the click returns; the cast takes that dialog to be a message box.
    vkModal::ScopedAnswer answer([&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        caption = box.windowTitle();
        text = box.text();
        icon = box.icon();
        box.reject();
    });
    QTest::mouseClick(about.findChild<vkUrlLabel*>("TarvexLabel_Link"), Qt::LeftButton);
    const QString address = QString::fromUtf8(frmAboutImpl::productPageAddress());
    EXPECT_EQ(caption, "CANNOT OPEN URL ADDRESS : " + address);
    // The text opens with the address in brackets on a line of its own and names the opener that
    // could not be started.
    EXPECT_TRUE(text.startsWith("Unable to open web-site: [" + address + "]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("gnome-open")) << text.toStdString();
    EXPECT_EQ(icon, QMessageBox::Critical);
}

} // namespace
