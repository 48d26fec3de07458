/*
 * Fills the about dialog each time it is shown: the banner, the product version from the version
 * file, one row per client package as the package manager reports it, and the kernel and module
 * versions. setVisible shows the box and lets it paint first. Only then does
 * loadVersionAndPackages run the package query and setKernelInfo build the kernel text. The
 * version file is read once per show and supplies both the version and the package names.
 */
#include "frmAboutImpl.h"

#include "ui_frmAbout.h"

#include "CommandEx.h"
#include "getLanguageBanner.h"
#include "krnOptionsEngine.h"
#include "tvcConventions.h"
#include "tvcOpenUrl.h"
#include "tvcStringUtils.h"
#include "tvcSystemPath.h"
#include "tvcTr.h"
#include "tvcTrayPictures.h"

#include <QApplication>
#include <QTreeWidgetItem>

#include <sys/utsname.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

const char* const VersionFile = "/opt/tarvex/tvc/bin/tvc_ver.txt";
const char* const ModuleVersionFile = "/proc/tvxfs/Version";

// Reads the whole file byte for byte; a file that cannot be opened gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on newlines; a final newline adds no empty line, and carriage returns stay in the lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && ICompareString(text.substr(0, prefix.size()), prefix);
}

// The second "="-separated field of a line, as the file's readers have always taken it.
std::string secondField(const std::string& line) {
    const std::size_t start = line.find('=');
    if (start == std::string::npos)
        return std::string();
    const std::size_t end = line.find('=', start + 1);
    return line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The product version: the first line "Version=" or "Product_Version=", in any letter case.
std::string productVersion(const std::string& versionFile) {
    // The first matching line wins, even when its value is empty.
    for (const std::string& line : lines(versionFile))
        if (startsWithIgnoringCase(line, "Version=") || startsWithIgnoringCase(line, "Product_Version="))
            return secondField(line);
    return std::string();
}

// The client's package names: "Packages64" on a 64-bit PC, "Packages" elsewhere.
std::vector<std::string> packageNames(const std::string& versionFile) {
    utsname system{};
    // When uname fails, the plain key is used.
    const bool pc64 = ::uname(&system) == 0 && std::string(system.machine) == "x86_64";
    const std::string key = pc64 ? "Packages64=" : "Packages=";
    std::vector<std::string> names;
    for (const std::string& line : lines(versionFile)) {
        // Unlike the version keys, this key must match in letter case. Every matching line adds
        // its names, and names that are blank after trimming are dropped.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        for (const std::string& name : SplitCommaDelimitedString(secondField(line)))
            if (!Trim(name).empty())
                names.push_back(Trim(name));
    }
    return names;
}

// The package manager's answer, one line per package: "name,installed,version,release",
// or "name,not installed" for a missing one.
std::string queryPackages(const std::vector<std::string>& names) {
    // The query format prints one comma-separated line per installed package; the package names
    // follow as separate arguments.
    std::vector<std::string> command{"rpm", "-q", "--queryformat=%{NAME},installed,%{VERSION},%{RELEASE}\\n"};
    command.insert(command.end(), names.begin(), names.end());
    CommandEx rpm;
    // The C locale keeps rpm's messages in English, which the rewriting below depends on.
    rpm.Execute(command, {{"LANG", "C"}, {"LC_ALL", "C"}});
    std::string result;
    for (std::string line : lines(rpm.getStdOutResult())) {
        // A missing package is reported as "package foo is not installed", which becomes "foo,not
        // installed".
        if (line.compare(0, 8, "package ") == 0)
            line.erase(0, 8);
        const std::size_t is = line.find(" is ");
        if (is != std::string::npos)
            line.replace(is, 4, ",");
        result += line + "\n";
    }
    return result;
}

// Every field between commas, empty ones included.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        // For "a,,b" this gives "a", "", "b"; an empty line gives one empty field, and a trailing
        // comma gives an empty last field.
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

void replaceAll(QString& text, const QString& from, const QString& to) {
    text.replace(from, to);
}

} // namespace

const char* frmAboutImpl::productPageAddress() {
    return "https://www.tarvex.example/products/linux-client";
}

// Fixed widths for the name, status, version and release columns; the link label shows the product
// page address and opens it when left-clicked.
frmAboutImpl::frmAboutImpl() : frmAbout(nullptr) {
    TVC_TRACE_METHOD();
    ui->listView_RPMS->setColumnWidth(0, 180);
    ui->listView_RPMS->setColumnWidth(1, 70);
    ui->listView_RPMS->setColumnWidth(2, 70);
    ui->listView_RPMS->setColumnWidth(3, 70);
    setWindowIcon(QIcon(tvcTrayPictures::workstation()));
    ui->listView_RPMS->setAllColumnsShowFocus(true);
    ui->TarvexLabel_Link->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    const QString address = QString::fromUtf8(productPageAddress());
    ui->TarvexLabel_Link->setText(address);
    ui->TarvexLabel_Link->setURL(address);
    // qOverload picks the signal overload that carries the address.
    connect(ui->TarvexLabel_Link, qOverload<const QString&>(&vkUrlLabel::leftClickedURL), this,
            &frmAboutImpl::TarvexLabel_Link_leftClickedURL);
}

frmAboutImpl::~frmAboutImpl() {
    CTrace::Debug("<frmAboutImpl::frmAboutImpl() Destroy Instance of About form");
    clearGUIList();
}

void frmAboutImpl::setVisible(bool visible) {
    if (!visible) {
        frmAbout::setVisible(false);
        return;
    }
    setLocalizedLogo();
    frmAbout::setVisible(true);
    // The box is drawn before the package manager is asked.
    QApplication::processEvents();
    loadVersionAndPackages();
    setKernelInfo();
}

void frmAboutImpl::setLocalizedLogo() {
    TVC_TRACE_METHOD();
    ui->tvc_logo->setPixmap(getLanguageBanner());
}

void frmAboutImpl::loadVersionAndPackages() {
    TVC_TRACE_METHOD();
    try {
        const std::string versionFile = readText(tvcSystemPath(VersionFile));
        const std::string version = productVersion(versionFile);
        // An empty version leaves the label with the form's text.
        if (!version.empty())
            ui->TextLabel_ProductName->setText(QString::fromStdString(RemoveBraces(Trim(version))));
        // Cleared before the package names are read, so a show that finds no packages leaves no
        // rows from an earlier show.
        clearGUIList();
        const std::vector<std::string> names = packageNames(versionFile);
        if (names.empty())
            return;
        const std::string packages = queryPackages(names);
        if (!packages.empty())
            addPackageInfo(packages);
    } catch (const bcpException& e) {
        tvcTraceException(e);
    }
}

void frmAboutImpl::addPackageInfo(const std::string& text) {
    TVC_TRACE_METHOD();
    clearGUIList();
    for (const std::string& line : lines(text)) {
        if (line.empty())
            continue;
        // A field left empty keeps its column, so the values after it stay where they belong.
        const std::vector<std::string> fields = fieldsOf(line);
        // The row is created with the tree widget as its parent, which takes ownership of it.
        auto* row = new QTreeWidgetItem(ui->listView_RPMS);
        // Fields past the fourth are dropped.
        for (std::size_t column = 0; column < fields.size() && column < 4; ++column) {
            QString value = QString::fromStdString(fields[column]);
            // Only the status column is translated, and only when it holds exactly one of the two
            // words the rewritten rpm output gives.
            if (column == 1 && (fields[column] == N_("installed") || fields[column] == N_("not installed")))
                value = tvcTr(fields[column].c_str());
            row->setText(int(column), value);
        }
    }
}

void frmAboutImpl::clearGUIList() {
    TVC_TRACE_METHOD();
    // takeTopLevelItem hands the item back to the caller, so it is deleted here.
    while (ui->listView_RPMS->topLevelItemCount() > 0)
        delete ui->listView_RPMS->takeTopLevelItem(0);
}

void frmAboutImpl::setKernelInfo() {
    TVC_TRACE_METHOD();
    QString text;
    utsname system{};
    if (::uname(&system) == 0) {
        const QString kernel = QString::fromUtf8(system.sysname) + QLatin1Char(' ') + QString::fromUtf8(system.release);
        text += QStringLiteral("<b> ") + tvcTr("Kernel:") + QStringLiteral(" </b>") + kernel.toHtmlEscaped() +
                QStringLiteral("<br>");
    }
    const std::string module = readText(tvcSystemPath(ModuleVersionFile));
    if (!module.empty()) {
        // The file text is escaped before any markup is added, so its own characters cannot form
        // tags.
        QString section = QStringLiteral("<b>") + QString::fromUtf8(module.c_str()).toHtmlEscaped();
        // A line "Key=1" becomes "<b>Key: </b>1"; the names below are matched with their colon, so
        // this step must come first.
        replaceAll(section, QStringLiteral("="), QStringLiteral(": </b>"));
        replaceAll(section, QStringLiteral("Tvxfs Version:"), tvcTr("Tvxfs Version:"));
        replaceAll(section, QStringLiteral("Tvxfsd Version:"), tvcTr("Tvxfsd Version:"));
        replaceAll(section, QStringLiteral("Tvxfs mount:"), tvcTr("Tvxfs mount:"));
        // Each newline closes one line and opens the next bold name, so the text "A=1\nB=2\n" ends
        // as "<b>A: </b>1<br><b>B: </b>2<br><b>".
        replaceAll(section, QStringLiteral("\n"), QStringLiteral("<br><b>"));
        text += section;
    }
    ui->textBrowser_KernelInfo->setHtml(text);
}

void frmAboutImpl::TarvexLabel_Link_leftClickedURL(const QString& address) {
    TVC_TRACE_METHOD();
    krnOptionsEngine options;
    // The open command comes from an options engine made here; tvcOpenUrl reports it if the
    // command cannot be started.
    tvcOpenUrl(options.getDefaultOpenCommand(), address.toStdString());
}
