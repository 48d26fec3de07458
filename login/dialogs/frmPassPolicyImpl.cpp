#include "frmPassPolicyImpl.h"

#include "QDS.h"
#include "tvcPictures.h"
#include "ui_frmPassPolicy.h"

#include <ctime>

namespace {

// The directory hands a false boolean out as -256; any other value is true.
std::string yesNo(int value) {
    return value == -256 ? "no" : "yes";
}

std::string localTime(int secondsSinceEpoch) {
    const std::time_t when = secondsSinceEpoch;
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d-%m-%Y %H:%M:%S", &local);
    return text;
}

} // namespace

frmPassPolicyImpl::frmPassPolicyImpl(guiLoginEngine* engine) : frmPassPolicy(nullptr), guiExceptionProcessor(this) {
    setguiLoginEngine(engine);
    setWindowIcon(tvcPictures::windowIcon());
}

frmPassPolicyImpl::~frmPassPolicyImpl() = default;

int frmPassPolicyImpl::readUserIntAttribute(const std::string& attributeName, const std::string& treeName) {
    QDS::qdsContext context(0);
    context.setTree(treeName);
    try {
        int unused = 0;
        return context.ReadIntAttribute(context.WhoAmI(), attributeName, &unused);
    } catch (const bcpException& e) {
        tvcTraceException(e);
        return 0;
    }
}

void frmPassPolicyImpl::appendLine(const std::string& line) {
    ui->TextEdit_Policy->append(QString::fromStdString(line));
}

void frmPassPolicyImpl::buildPolicyText(const QString& treeName) {
    const std::string tree = treeName.toStdString();
    auto read = [&](const char* attribute) { return readUserIntAttribute(attribute, tree); };

    appendLine("  Allow change: " + yesNo(read("Password Allow Change")));
    const int required = read("Password Required");
    appendLine("  Password required: " + yesNo(required));
    if (required == -256)
        return;
    appendLine("  Minimum length: " + std::to_string(read("Password Minimum Length")));

    const int interval = read("Password Expiration Interval");
    const int expiration = read("Password Expiration Time");
    if (interval <= 0 || expiration <= 0) {
        appendLine("  Force periodic password change: no");
        return;
    }
    appendLine("  Force periodic password change: yes");
    appendLine("  Expiration interval (days): " + std::to_string(interval / 86400));
    appendLine("  Expiration time: " + localTime(expiration));
    appendLine("  Unique required: " + yesNo(read("Password Unique Required")));

    const int graceLimit = read("Login Grace Limit");
    const int graceRemaining = read("Login Grace Remaining");
    if (graceLimit > 0 || graceRemaining > 0) {
        appendLine("  Limit grace logins: yes");
        appendLine("  Login grace limit: " + std::to_string(graceLimit));
        appendLine("  Login grace remaining: " + std::to_string(graceRemaining));
    } else {
        appendLine("  Limit grace logins: no");
    }
}

void frmPassPolicyImpl::PushButton_Ok_Clicked() {
    close();
}
