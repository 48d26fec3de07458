// A tool on the shared stand-alone frame, with two required options like the
// purge program; its body prints what it was given and ends with status 7.
#include "qtTVCApplication2.h"
#include "tvcStandAloneProgram.h"

#include <cstdio>

int main(int argc, char** argv) {
    TCLAP::CmdLine commandLine("TVC Probe", ' ', "3.0.0");
    TCLAP::ValueArg<std::string> directory("d", "directory", "Directory", true, "", "string", commandLine);
    TCLAP::ValueArg<std::string> server("s", "server", "Server", true, "", "string", commandLine);
    tvcAuthorSwitch author(commandLine);
    return tvcRunStandAlone(commandLine, argc, argv, [&](qtTVCApplication2&, int& result) {
        std::printf("directory=%s server=%s\n", directory.getValue().c_str(), server.getValue().c_str());
        result = 7;
    });
}
