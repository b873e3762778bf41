// Writes the installer's version record (1.1.0 final) into the executable named on the
// command line, so that a fresh build already carries it.

#include "LibSetAppVersion.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s EXECUTABLE\n", argc > 0 ? argv[0] : "velquor-stamp");
        return 64;
    }
    status_t status = LibSetAppVersion(InstallerVersion(), argv[1]);
    if (status != B_OK) {
        fprintf(stderr, "velquor-stamp: cannot write the version record of %s\n", argv[1]);
        return 1;
    }
    return 0;
}
