/*
 * Interprets login-script text one line at a time. run splits each line with splitCommand, then
 * hands WRITE to writeText, MAP to runMap, PAUSE to the pause action and EXIT back to its caller.
 * WRITE and MAP arguments both pass through expand, which scans for % and asks matchVariable for
 * the longest known name. runMap parses with parseMap and performs the mapping through
 * Actions.map. The m_mapDisplay flag set by MAP DISPLAY stays in force for later run calls on the
 * same interpreter.
 */
#include "brScriptInterpreter.h"

#include "tvcStringUtils.h"

#include <cctype>
#include <sstream>

namespace {

// Only upper-case letters, digits and underscore continue a name, so %login_name stays as written
// and a match stops at the first lower-case letter.
bool isIdentifierChar(char c) {
    return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
}

// The first word of a line, upper-cased, and the rest with blanks trimmed.
void splitCommand(const std::string& line, std::string& command, std::string& rest) {
    // The command word ends at the first blank; a line with no blank is all command, and rest is
    // then empty.
    std::size_t end = 0;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
        ++end;
    command = ConvertToUpper(line.substr(0, end));
    rest = Trim(line.substr(end));
}

} // namespace

brScriptInterpreter::brScriptInterpreter(std::map<std::string, std::string> variables, Actions actions)
    : m_variables(std::move(variables)), m_actions(std::move(actions)) {}

std::size_t brScriptInterpreter::matchVariable(const std::string& text, std::size_t from, std::string& value) const {
    // A digit after % names a one-character positional variable: %12 inserts the value of 1 and
    // leaves the 2 as text.
    if (from < text.size() && std::isdigit(static_cast<unsigned char>(text[from]))) {
        auto found = m_variables.find(std::string(1, text[from]));
        if (found == m_variables.end())
            return 0;
        value = found->second;
        return 1;
    }
    std::size_t end = from;
    while (end < text.size() && isIdentifierChar(text[end]))
        ++end;
    // The whole identifier run is tried first, then ever shorter prefixes, so %LOGIN_NAMEX inserts
    // LOGIN_NAME's value followed by X; with no known prefix the result is 0.
    for (std::size_t length = end - from; length > 0; --length) {
        auto found = m_variables.find(text.substr(from, length));
        if (found != m_variables.end()) {
            value = found->second;
            return length;
        }
    }
    return 0;
}

std::string brScriptInterpreter::expand(const std::string& text) const {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string value;
        // Only a % followed by a known name is replaced; any other % is copied unchanged.
        const std::size_t length = text[i] == '%' ? matchVariable(text, i + 1, value) : 0;
        if (length == 0) {
            result += text[i];
            continue;
        }
        result += value;
        // This skips the name's characters and the loop's own increment steps past the last one,
        // so for %TREE found at i the next character read is at i+5.
        i += length;
    }
    return result;
}

std::string brScriptInterpreter::writeText(const std::string& arguments) const {
    // An argument that does not open with a quote is printed whole after expansion, semicolons
    // included.
    if (arguments.empty() || arguments[0] != '"')
        return expand(arguments);
    std::string result;
    std::size_t i = 0;
    while (i < arguments.size()) {
        while (i < arguments.size() && std::isspace(static_cast<unsigned char>(arguments[i])))
            ++i;
        if (i >= arguments.size())
            break;
        if (arguments[i] == '"') {
            // A quoted piece: escapes first, variables expanded piece by piece so that an
            // inserted value is never read as an escape.
            std::string piece;
            for (++i; i < arguments.size() && arguments[i] != '"'; ++i) {
                // A backslash as the last character has nothing to escape and stays in the piece.
                if (arguments[i] == '\\' && i + 1 < arguments.size()) {
                    const char next = arguments[++i];
                    if (next == 'n') {
                        result += expand(piece) + "\n";
                        piece.clear();
                    } else {
                        result += expand(piece) + std::string(1, next);
                        piece.clear();
                    }
                    continue;
                }
                piece += arguments[i];
            }
            result += expand(piece);
            // For a quote that is never closed, i passes the end, and that ends the outer loop.
            ++i; // the closing quote
        } else {
            // An unquoted piece runs to the next semicolon. Its trimmed text is looked up
            // upper-cased and without %, and an unknown word is printed in its original spelling.
            std::size_t end = i;
            while (end < arguments.size() && arguments[end] != ';')
                ++end;
            const std::string word = Trim(arguments.substr(i, end - i));
            const std::string name = ConvertToUpper(word);
            auto found = m_variables.find(name);
            result += found != m_variables.end() ? found->second : word;
            i = end;
        }
        while (i < arguments.size() && std::isspace(static_cast<unsigned char>(arguments[i])))
            ++i;
        // At most one semicolon is consumed between pieces; text after a piece with no semicolon
        // is read as the next piece.
        if (i < arguments.size() && arguments[i] == ';')
            ++i;
    }
    return result;
}

bool brScriptInterpreter::parseMap(const std::string& arguments, brMapRequest& request, std::string& reason) {
    // The request is reset first, so a failed parse never leaves fields from an earlier call.
    request = brMapRequest();
    std::string text = Trim(arguments);
    std::string first, rest;
    splitCommand(text, first, rest);
    // ROOT counts only as a separate first word; the other MAP sub-commands listed are refused
    // with a reason.
    if (first == "ROOT") {
        request.root = true;
        text = rest;
    } else if (first == "INS" || first == "DEL" || first == "REM" || first == "NEXT" || first == "C" ||
               first == "CHANGE") {
        reason = "MAP " + first + " is not supported";
        return false;
    }
    const std::size_t assign = text.find(":=");
    if (assign == std::string::npos) {
        reason = "expected <local>:=<SERVER>/<VOLUME>:<path>";
        return false;
    }
    std::string local = Trim(text.substr(0, assign));
    std::string target = Trim(text.substr(assign + 2));
    if (local.empty()) {
        reason = "no local drive or path";
        return false;
    }
    // A lone drive letter gains its colon: "h:=VOL:x" and "h :=VOL:x" both give local "h:".
    if (local.size() == 1 && std::isalpha(static_cast<unsigned char>(local[0])))
        local += ':';
    request.local = local;

    // Backslashes become slashes before the split, so SRV\VOL:dir and SRV/VOL:dir parse alike.
    for (char& c : target)
        if (c == '\\')
            c = '/';
    // The first colon after := ends server and volume. For "SRV/VOL:a/b/" this gives server SRV,
    // volume VOL and path a/b once the slashes at both ends are stripped.
    const std::size_t colon = target.find(':');
    if (colon == std::string::npos) {
        reason = "expected <SERVER>/<VOLUME>:<path> after :=";
        return false;
    }
    const std::string serverVolume = target.substr(0, colon);
    const std::size_t slash = serverVolume.find('/');
    if (slash != std::string::npos) {
        request.server = Trim(serverVolume.substr(0, slash));
        request.volume = Trim(serverVolume.substr(slash + 1));
    } else {
        request.volume = Trim(serverVolume);
    }
    std::string path = Trim(target.substr(colon + 1));
    while (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    request.path = path;
    // A slash with nothing before it, as in "/VOL:x", is refused. No slash at all leaves server
    // empty, which means the command line's server.
    if (request.volume.empty() || (slash != std::string::npos && request.server.empty())) {
        reason = "no server or volume";
        return false;
    }
    return true;
}

void brScriptInterpreter::runMap(const std::string& arguments, const std::string& where) {
    std::string word, rest;
    splitCommand(arguments, word, rest);
    // DISPLAY followed by anything but ON or OFF falls through and is parsed as a mapping, which
    // then fails for lack of :=.
    if (word == "DISPLAY") {
        const std::string state = ConvertToUpper(rest);
        if (state == "ON" || state == "OFF") {
            m_mapDisplay = state == "ON";
            return;
        }
    }
    brMapRequest request;
    std::string reason;
    // Variables are expanded before parsing, so parseMap sees their values; a failure message is
    // prefixed with the script name and line.
    if (!parseMap(expand(arguments), request, reason)) {
        m_actions.write(where + ": MAP: " + reason);
        return;
    }
    std::string report;
    const bool made = m_actions.map(request, report);
    // A successful mapping is reported only while display is on; a failure's report is always
    // written.
    if ((m_mapDisplay || !made) && !report.empty())
        m_actions.write(report);
}

bool brScriptInterpreter::run(const std::string& scriptText, const std::string& scriptName) {
    std::istringstream lines(scriptText);
    std::string line;
    // number counts every line, blank and comment lines too, so where names the line as it stands
    // in the script text.
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        line = Trim(line);
        // A line starting with ; or * is a comment even without a blank after the sign.
        if (line.empty() || line[0] == ';' || line[0] == '*')
            continue;
        std::string command, rest;
        splitCommand(line, command, rest);
        const std::string where = scriptName + " line " + std::to_string(number);
        if (command == "REM" || command == "REMARK") {
            continue;
        } else if (command == "WRITE") {
            m_actions.write(writeText(rest));
        } else if (command == "MAP") {
            runMap(rest, where);
        } else if (command == "PAUSE") {
            m_actions.pause();
        } else if (command == "EXIT") {
            // EXIT ends this script at once; the false result tells the caller to run no later
            // script.
            return false;
        } else {
            // An unknown command is reported, and the script goes on with the next line.
            m_actions.write(where + ": unknown command " + command);
        }
    }
    return true;
}
