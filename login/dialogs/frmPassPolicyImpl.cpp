/*
 * Turns the logged-in user's password attributes into the lines of the policy text. It reads them
 * from the directory one at a time. readAttribute opens a context on the given tree and reads the
 * attribute of the name WhoAmI returns. buildPolicyText stops early where later rules cannot
 * apply: when no password is required, or when periodic change is off or unknown.
 */
#include "frmPassPolicyImpl.h"

#include "QDS.h"
#include "qdsErrorCodes.h"
#include "ui_frmPassPolicy.h"

#include <ctime>

namespace {

// What a line shows for a value that could not be read: neither yes nor no.
const char* const Unknown = "unknown";

// The directory hands a false boolean out as -256; any other value is true.
std::string yesNo(const std::optional<int>& value) {
    if (!value)
        return Unknown;
    return *value == -256 ? "no" : "yes";
}

std::string number(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string(Unknown);
}

// Formats the moment in the local time zone as day-month-year and time. That is 19 characters, so
// 32 bytes hold it with the terminator.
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
}

frmPassPolicyImpl::~frmPassPolicyImpl() = default;

int frmPassPolicyImpl::readUserIntAttribute(const std::string& attributeName, const std::string& treeName) {
    // Maps "cannot be read" to 0, so a caller cannot tell an unreadable attribute from a value of
    // 0.
    return readAttribute(attributeName, treeName).value_or(0);
}

std::optional<int> frmPassPolicyImpl::readAttribute(const std::string& attributeName, const std::string& treeName) {
    QDS::qdsContext context(0);
    context.setTree(treeName);
    try {
        int unused = 0;
        return context.ReadIntAttribute(context.WhoAmI(), attributeName, &unused);
    } catch (const bcpException& e) {
        tvcTraceException(e);
        // An attribute without a value is a rule that is not set.
        if (e.getCode() == QDS::NO_SUCH_ATTRIBUTE)
            return 0;
        // Any other directory error, already traced, gives no value, which the text shows as
        // unknown.
        return std::nullopt;
    }
}

void frmPassPolicyImpl::appendLine(const std::string& line) {
    ui->TextEdit_Policy->append(QString::fromStdString(line));
}

void frmPassPolicyImpl::buildPolicyText(const QString& treeName) {
    const std::string tree = treeName.toStdString();
    // Every attribute is read from the same tree, through a fresh context for each read.
    auto read = [&](const char* attribute) { return readAttribute(attribute, tree); };
    auto positive = [](const std::optional<int>& value) { return value && *value > 0; };

    appendLine("  Allow change: " + yesNo(read("Password Allow Change")));
    const std::optional<int> required = read("Password Required");
    appendLine("  Password required: " + yesNo(required));
    // An optional equals -256 only when it holds that value, so an unreadable requirement still
    // lists the remaining rules.
    if (required == -256)
        return;
    appendLine("  Minimum length: " + number(read("Password Minimum Length")));

    const std::optional<int> interval = read("Password Expiration Interval");
    const std::optional<int> expiration = read("Password Expiration Time");
    // A value of 0 or less in either attribute means no forced change. This is tested before the
    // unknown case, so one known non-positive value outweighs an unreadable other.
    if ((interval && *interval <= 0) || (expiration && *expiration <= 0)) {
        appendLine("  Force periodic password change: no");
        return;
    }
    if (!interval || !expiration) {
        appendLine(std::string("  Force periodic password change: ") + Unknown);
        return;
    }
    appendLine("  Force periodic password change: yes");
    // The interval is in seconds, and integer division drops part days: 2592000 gives 30, and
    // 129600 gives 1.
    appendLine("  Expiration interval (days): " + std::to_string(*interval / 86400));
    appendLine("  Expiration time: " + localTime(*expiration));
    appendLine("  Unique required: " + yesNo(read("Password Unique Required")));

    const std::optional<int> graceLimit = read("Login Grace Limit");
    const std::optional<int> graceRemaining = read("Login Grace Remaining");
    // Either count above 0 means grace logins are limited. For example, a limit of 6 with an
    // unreadable remainder gives yes, 6 and unknown. Both 0 give no, while 0 with one unreadable
    // value gives unknown.
    if (positive(graceLimit) || positive(graceRemaining)) {
        appendLine("  Limit grace logins: yes");
        appendLine("  Login grace limit: " + number(graceLimit));
        appendLine("  Login grace remaining: " + number(graceRemaining));
    } else if (!graceLimit || !graceRemaining) {
        appendLine(std::string("  Limit grace logins: ") + Unknown);
    } else {
        appendLine("  Limit grace logins: no");
    }
}

void frmPassPolicyImpl::PushButton_Ok_Clicked() {
    close();
}
