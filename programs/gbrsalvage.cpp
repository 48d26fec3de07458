// gbrsalvage: the salvage dialog as a program of its own: restores deleted files
// of one server directory.
#include "frmSalvage.h"
#include "tvcPurgeSalvageProgram.h"

int main(int argc, char** argv) {
    return tvcRunPurgeSalvageProgram<frmSalvage>(argc, argv, "gbrsalvage.ini", "TVC Salvage");
}
