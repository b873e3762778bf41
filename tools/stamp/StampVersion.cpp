// Stamps a freshly built program that travels in installers with what tells it apart:
//   velquor-stamp EXECUTABLE                the installer stub: its version record
//                                           (1.1.0 final) and its application signature
//   velquor-stamp --deinstaller EXECUTABLE  the deinstaller: its application signature
// The builder accepts only stubs and deinstallers carrying these signatures.

#include "AppFileInfo.h"
#include "Configuration.h"
#include "LibSetAppVersion.h"

#include <cstdio>
#include <cstring>

namespace
{

status_t StampSignature(const char* path, const char* signature)
{
    BAppFileInfo info;
    status_t status = info.SetTo(path);
    if (status != B_OK)
        return status;
    char stored[B_MIME_TYPE_LENGTH] = {};
    if (info.GetSignature(stored) == B_OK && std::strcmp(stored, signature) == 0)
        return B_OK;
    return info.SetSignature(signature);
}

} // namespace

int main(int argc, char** argv)
{
    const bool deinstaller = argc == 3 && std::strcmp(argv[1], "--deinstaller") == 0;
    if (argc != 2 && !deinstaller) {
        fprintf(stderr, "usage: %s [--deinstaller] EXECUTABLE\n",
                argc > 0 ? argv[0] : "velquor-stamp");
        return 64;
    }
    const char* path = argv[argc - 1];
    status_t status = deinstaller ? B_OK : LibSetAppVersion(InstallerVersion(), path);
    if (status == B_OK)
        status = StampSignature(path, deinstaller ? config::kDeinstallerAppSignature
                                                  : config::kInstallerAppSignature);
    if (status != B_OK) {
        fprintf(stderr, "velquor-stamp: cannot stamp %s\n", path);
        return 1;
    }
    return 0;
}
