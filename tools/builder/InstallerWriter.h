// InstallerWriter: makes an installer from a build plan: a copy of the installer stub
// that carries the configuration ('CSTR' 2002 "VQC:configuration"), one zip archive per
// item ('RAWT' 2100 + i, named like the item), the deinstaller archive ('RAWT' 2001
// "Unvelquor") and the help archive ('RAWT' 2002 "hv:help"), and last the digest manifest
// of every other resource ('RAWT' 2003 "VQC:digests"), signed ('RAWT' 2004
// "VQC:signature") when a key is given.
//
// Every archive is compressed straight into the new installer file in large blocks, so
// each byte of the package is written once. The installer is built under a temporary
// name beside the output and renamed into place only when complete: a failure (a full
// disk included) removes the temporary file and never leaves a partial installer.
// Stateless; any thread, one build per output at a time.
#pragma once

#include "BuildPlan.h"
#include "SupportDefs.h"

#include <memory>
#include <string>
#include <vector>

struct PackedArchive;
class BMessage;
class BResources;
struct DigestState;
class SecretKey;

class InstallerWriter
{
public:
    // Who signs an installer: the key and the publisher its signature names.
    struct Signing {
        const SecretKey* key = nullptr;
        std::string publisher;
    };

    // Name of the help file inside its archive: the application signature's leaf + ".help".
    static constexpr const char* kHelpEntryName = "x-vnd.Harlune.Velq.help";

    // B_OK, or an error with a one-line description of what failed. A package that packs
    // to more than the resource format addresses (4 GiB) is refused, however much its
    // files hold before packing.
    // signing, when given, signs the digest manifest; without digests no manifest is
    // written (as builds before it).
    static status_t Write(const BuildPlan& plan, const std::string& stub, const std::string& output,
                          std::string* problem, const Signing* signing = nullptr,
                          bool digests = true);

    // Whether path is an installer stub (or an installer: it carries the installer's
    // signature), or a deinstaller. False with a problem text naming path otherwise.
    static bool IsStub(const std::string& path, std::string* problem);
    static bool IsDeinstaller(const std::string& path, std::string* problem);

    // The words for a status met while writing, naming the system's error where one is
    // behind it ("no space left on the device (ENOSPC)").
    static std::string StatusWords(status_t status);

private:
    // Writes the configuration, the archives and the digests into the stub copied to
    // partial.
    static status_t _WritePackage(const std::string& partial, const BuildPlan& plan,
                                  const std::vector<PackedArchive>& archives,
                                  const Signing* signing, bool digests, uint64 payload,
                                  std::string* problem);
    // Adds the digest manifest (and the signature when signing is given) as the last
    // resources, written when everything before them has been; state gathers the digests.
    static status_t AddDigestResources(BResources& resources, const BMessage& configuration,
                                       const Signing* signing, std::shared_ptr<DigestState> state,
                                       std::string* problem);
};
