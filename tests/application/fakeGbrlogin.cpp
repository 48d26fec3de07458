// Stands in for the login program in the tests of guiLogin: it writes down the
// arguments it was started with and, when TVC_FAKE_LOGIN is "accept", logs the
// workstation in to the server named after -s as the user alice of the test
// network, the way the real dialog would after the user typed her password.
#include "BCP.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (const char* log = std::getenv("TVC_FAKE_LOGIN_LOG")) {
        std::ofstream out(log, std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\0';
    }
    const char* mode = std::getenv("TVC_FAKE_LOGIN");
    if (mode == nullptr || std::strcmp(mode, "accept") != 0 || argc < 3)
        return 0; // the user cancelled
    try {
        BCP::bcpConnection2 connection;
        connection.OpenConnByName(argv[2], 0x8000, 8, 0x8000);
        connection.LoginToFileServer("alice.Sales.Acme", "alice-pw");
    } catch (const bcpException& e) {
        std::cerr << e.getDescription() << std::endl;
        return 1;
    }
    return 0;
}
