// brrunscripts: runs a user's login scripts from the directory after a login.
//
//   brrunscripts -s SERVER -t TREE (-u FULLNAME | -c CONTEXT -u USER) [-1 V2] [-2 V3] [-3 V4] [-4 V5]
//                [--LoginScript FILE] [--ProfileScript PROFILE] [--UseGUI]
//
// The login has been made by the caller; the password, needed only where a server
// still asks for it, comes from BRPassword in the environment and nowhere else. It is
// wiped from this process's environment at once, so nothing this tool starts inherits it.
//
// Environment:
//   BRSCRIPT_RUN_MODE        "GUI": a results window follows the run through the semaphore
//                            set of BRSCRIPT_PAUSE_KEY; "HIDDEN" (or unset): nobody watches,
//                            PAUSE does not wait
//   BRSCRIPT_PAUSE_KEY       the key of that set, decimal
//   BRSCRIPT_WAIT_FOR_CLOSE  "1": after the scripts, wait until the window is closed
//                            (set by run_script_and_wait.sh)
//   TVC_SYSROOT              the system root of the simulated workstation
//
// --UseGUI says a graphical program started the run; the handshakes themselves follow
// BRSCRIPT_RUN_MODE, which the window sets only when it has made its semaphore set.
//
// Output goes to standard output, one line at a time. Exit status: 0 after the scripts
// (also when a line failed: the line's message says so), 1 when the user or the network
// cannot be found, 2 for a usage error.
#include "brScriptInterpreter.h"
#include "brScriptMapper.h"
#include "brScriptSemaphores.h"
#include "brScriptSource.h"

#include "bcpException.h"
#include "simnetStore.h"
#include "tvcStringUtils.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

struct Options {
    std::string server, tree, user, context;
    std::string variables[4];
    std::string loginScript, profileScript;
};

enum class Parsed { Run, Help, Bad };

void usage(std::FILE* to) {
    std::fputs("Usage: brrunscripts -s SERVER -t TREE (-u FULLNAME | -c CONTEXT -u USER)\n"
               "                    [-1 V2] [-2 V3] [-3 V4] [-4 V5]\n"
               "                    [--LoginScript FILE] [--ProfileScript PROFILE] [--UseGUI]\n"
               "The password, where one is needed, is read from the environment variable BRPassword.\n",
               to);
}

Parsed parse(int argc, char** argv, Options& o) {
    const option longOptions[] = {{"LoginScript", required_argument, nullptr, 'L'},
                                  {"ProfileScript", required_argument, nullptr, 'P'},
                                  {"UseGUI", no_argument, nullptr, 'G'},
                                  {"help", no_argument, nullptr, 'h'},
                                  {nullptr, 0, nullptr, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "s:t:u:c:1:2:3:4:", longOptions, nullptr)) != -1) {
        switch (c) {
        case 's':
            o.server = optarg;
            break;
        case 't':
            o.tree = optarg;
            break;
        case 'u':
            o.user = optarg;
            break;
        case 'c':
            o.context = optarg;
            break;
        case '1':
        case '2':
        case '3':
        case '4':
            o.variables[c - '1'] = optarg;
            break;
        case 'L':
            o.loginScript = optarg;
            break;
        case 'P':
            o.profileScript = optarg;
            break;
        case 'G':
            // The handshakes follow BRSCRIPT_RUN_MODE, which the window sets once its semaphore set exists.
            break;
        case 'h':
            return Parsed::Help;
        default:
            return Parsed::Bad;
        }
    }
    return optind == argc && !o.tree.empty() && !o.user.empty() ? Parsed::Run : Parsed::Bad;
}

// Takes BRPassword out of the environment, so that the scripts' programs do not inherit it.
std::string takePassword() {
    std::string password;
    TakeSecretFromEnvironment("BRPassword", password);
    return password;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void writeLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // The results window shows each line as it comes, and before a pause.
    std::fflush(stdout);
}

int runScripts(const Options& o, std::string& password, brScriptSemaphores& semaphores) {
    simnet::Store store;
    brScriptSource source(store, o.tree, o.user, o.context);

    std::map<std::string, std::string> variables{
        {"LOGIN_NAME", source.loginName()}, {"CN", source.loginName()},
        {"FULL_NAME", source.fullName()},   {"LOGIN_CONTEXT", source.userContext()},
        {"TREE", source.treeName()},        {"TREE_NAME", source.treeName()},
        {"FILE_SERVER", o.server},          {"0", o.server},
        {"1", source.loginName()},
    };
    for (int i = 0; i < 4; ++i)
        variables[std::to_string(i + 2)] = o.variables[i];

    brScriptMapper mapper(o.server, source.userFullName(), password);
    brScriptInterpreter::Actions actions;
    actions.write = writeLine;
    actions.map = [&mapper](const brMapRequest& request, std::string& report) { return mapper.map(request, report); };
    actions.pause = [&semaphores] {
        if (!semaphores.isOpen())
            return;
        writeLine("Press Continue when ready . . .");
        semaphores.pause();
    };
    brScriptInterpreter interpreter(variables, actions);

    struct Script {
        const char* name;
        std::function<std::string()> text;
    } scripts[] = {
        {"container login script", [&] { return source.containerScript(); }},
        {"profile login script", [&] { return source.profileScript(o.profileScript); }},
        {"user login script", [&] { return source.userScript(o.loginScript); }},
    };
    for (const auto& script : scripts) {
        std::string text;
        try {
            text = script.text();
        } catch (const bcpException& e) {
            writeLine(std::string("brrunscripts: ") + e.getDescription());
            continue;
        }
        if (!interpreter.run(text, script.name))
            break;
    }
    return Ok;
}

} // namespace

int main(int argc, char** argv) {
    std::string password = takePassword();
    Options options;
    const Parsed parsed = parse(argc, argv, options);
    if (parsed != Parsed::Run) {
        usage(parsed == Parsed::Help ? stdout : stderr);
        ZeroString(password);
        return parsed == Parsed::Help ? Ok : Usage;
    }

    brScriptSemaphores semaphores;
    if (environment("BRSCRIPT_RUN_MODE") == "GUI")
        semaphores.open(environment("BRSCRIPT_PAUSE_KEY"));

    int status = Ok;
    try {
        status = runScripts(options, password, semaphores);
    } catch (const bcpException& e) {
        writeLine(std::string("brrunscripts: ") + e.getDescription());
        status = Failed;
    }
    ZeroString(password);

    // Even a failed run tells the window it is over, so the user can close it.
    if (semaphores.isOpen()) {
        semaphores.post(brScriptSemaphores::Finished);
        if (environment("BRSCRIPT_WAIT_FOR_CLOSE") == "1")
            semaphores.wait(brScriptSemaphores::Closed);
    }
    return status;
}
