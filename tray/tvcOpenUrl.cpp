/*
 * Builds an argument list from the desktop's open command and the address, then starts it
 * detached. On failure the exception is traced and the user gets a critical box with the
 * translated failure text.
 */
#include "tvcOpenUrl.h"

#include "CommandEx.h"
#include "tvcConventions.h"
#include "tvcTr.h"
#include "vkMessageBox.h"

#include <sstream>
#include <vector>

namespace {

// Each "%s" of the format in turn gets the next value; the format is translated
// text, so it is never handed to printf.
std::string fill(const std::string& format, const std::vector<std::string>& values) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // With the format "[%s] %s" and the one value "a", the result is "[a] "; extra values are
        // ignored, and a "%" not followed by "s" is copied as it is.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < values.size())
                text += values[next++];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace

std::string tvcOpenUrlFailureText(const std::string& address, const std::string& output, const std::string& error) {
    return fill(tvcTrUtf8("Unable to open web-site: [%s]\n%s\n%s"), {address, output, error});
}

bool tvcOpenUrl(const std::string& openCommand, const std::string& address) {
    TVC_TRACE_METHOD();
    std::vector<std::string> command;
    std::istringstream words(openCommand);
    // Split on whitespace with no quoting: "kfmclient exec" becomes two words before the address.
    for (std::string word; words >> word;)
        command.push_back(word);
    command.push_back(address);
    try {
        CommandEx::StartDetached(command);
        return true;
    } catch (const bcpException& e) {
        tvcTraceException(e);
        vkMessageBox::inform(nullptr, QMessageBox::Critical,
                             tvcTr("CANNOT OPEN URL ADDRESS : ") + QString::fromStdString(address),
                             QString::fromStdString(tvcOpenUrlFailureText(address, e.getDescription(), "")));
        return false;
    }
}
