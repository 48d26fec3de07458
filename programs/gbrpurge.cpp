// gbrpurge: the purge dialog as a program of its own: purges deleted files of
// one server directory for good.
#include "frmPurge.h"
#include "tvcPurgeSalvageProgram.h"

int main(int argc, char** argv) {
    return tvcRunPurgeSalvageProgram<frmPurge>(argc, argv, "gbrpurge.ini", "TVC Purge");
}
