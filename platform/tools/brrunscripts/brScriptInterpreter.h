#pragma once

#include <functional>
#include <map>
#include <string>

// One mapping a MAP line asks for:
//   MAP [ROOT] <local>:=[<SERVER>/]<VOLUME>:[<path>]
// local is a drive letter ("F:") or a local path ("/mnt/x", "~/x"); "\" may stand for "/".
struct brMapRequest {
    bool root = false;
    std::string local;
    std::string server; // "" = the server of the command line
    std::string volume;
    std::string path; // inside the volume, "/"-separated
};

// Runs login-script text with the tool's small command set. Each line is one command;
// command words are not case-sensitive:
//
//   WRITE "text"[; IDENTIFIER][; "text"]...   one output line; in quoted text \n, \" and \\ are
//                                              escapes and %NAME inserts a variable; a bare
//                                              identifier (LOGIN_NAME) inserts its value
//   MAP [ROOT] <local>:=[<SERVER>/]<VOLUME>:[<path>]   a mapping (variables allowed)
//   MAP DISPLAY ON|OFF                         whether MAP reports the mappings it made
//                                              (failures are always reported)
//   PAUSE                                      waits until the user lets the script go on
//   REM ..., ; ..., * ...                      comments
//   EXIT                                       ends this script and every later one
//
// Variables: LOGIN_NAME and CN (the user's own name), FULL_NAME, LOGIN_CONTEXT, TREE and
// TREE_NAME, FILE_SERVER, and %0 (server), %1 (user), %2..%5 (the variables of the command
// line). A value is inserted as it is and never looked at again, so a value cannot smuggle
// in a variable, an escape or a command. Unknown names stay as written.
class brScriptInterpreter {
public:
    struct Actions {
        std::function<void(const std::string& line)> write;
        // Performs a mapping: true when it was made; report says what happened.
        std::function<bool(const brMapRequest& request, std::string& report)> map;
        std::function<void()> pause;
    };

    brScriptInterpreter(std::map<std::string, std::string> variables, Actions actions);

    // Runs one script. False when EXIT was met: no further script may run.
    bool run(const std::string& scriptText, const std::string& scriptName);

    // Text with every known %NAME replaced by its value.
    std::string expand(const std::string& text) const;

    // The WRITE argument as it is printed.
    std::string writeText(const std::string& arguments) const;

    // Parses the argument of MAP ("ROOT H:=SRV/VOL:dir"); false with a reason when it is no mapping.
    static bool parseMap(const std::string& arguments, brMapRequest& request, std::string& reason);

private:
    // The value of the longest known variable name at the start of text; length 0 when none.
    std::size_t matchVariable(const std::string& text, std::size_t from, std::string& value) const;
    void runMap(const std::string& arguments, const std::string& where);

    std::map<std::string, std::string> m_variables;
    Actions m_actions;
    bool m_mapDisplay = true;
};
