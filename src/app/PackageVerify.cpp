#include "PackageVerify.h"

#include "CommandLine.h"
#include "Configuration.h"
#include "DigestManifest.h"
#include "LibAppResource.h"
#include "PackageCheck.h"
#include "TrustedKeys.h"

#include <set>
#include <utility>
#include <vector>

int VerifyPackage(FILE* out)
{
    TrustedKeys trusted;
    std::string problem;
    std::vector<std::string> warnings;
    status_t status = trusted.LoadConfigured(&problem, &warnings);
    for (const std::string& warning : warnings)
        fprintf(stderr, "%s\n", warning.c_str());
    if (status != B_OK) {
        fprintf(stderr, "--trusted-key %s\n", problem.c_str());
        return kExitUsage;
    }
    LibAppResource resources(B_READ_ONLY);
    PackageCheck check(resources);
    status = check.Open(&trusted);
    fprintf(out, "%s\n", check.SignerText().c_str());
    if (status == B_NOT_ALLOWED) {
        fprintf(out, "%s\n", check.Problem().c_str());
        return kExitUntrusted;
    }
    bool damaged = status != B_OK;
    if (damaged)
        fprintf(out, "damaged\t%s\n", check.Problem().c_str());
    if (check.GetSigning() == PackageCheck::kNoManifest) {
        if (!damaged)
            fprintf(out, "no digest manifest: the archives' own checksums are checked while "
                         "they are unpacked\n");
        return damaged ? kExitUnreadable : 0;
    }
    std::set<std::pair<type_code, int32>> present;
    type_code type = 0;
    int32 id = 0;
    const char* name = nullptr;
    size_t size = 0;
    for (int32 index = 0; resources.GetResourceInfo(index, &type, &id, &name, &size); index++) {
        if (DigestManifest::IsOwnResource(type, id))
            continue;
        const std::string leaf = name != nullptr ? name : "";
        present.insert({type, id});
        const char* verdict = "intact";
        if (check.Manifest().Find(type, id) == nullptr)
            verdict = "added";
        else if (check.CheckResource(type, id) != B_OK)
            verdict = "damaged";
        damaged = damaged || std::string(verdict) != "intact";
        fprintf(out, "%s\t%s\n", verdict, PackageCheck::ResourceWords(type, id, leaf).c_str());
    }
    for (const DigestManifest::Entry& entry : check.Manifest().Entries()) {
        if (present.count({entry.type, entry.id}) == 0) {
            damaged = true;
            fprintf(out, "missing\t%s\n",
                    PackageCheck::ResourceWords(entry.type, entry.id, entry.name).c_str());
        }
    }
    return damaged ? kExitUnreadable : 0;
}

int CheckPackageBeforeInstall(const std::string& program, std::string* signer, bool installing)
{
    std::string problem;
    const char* outcome = installing ? "; nothing was installed" : "";
    switch (PackageCheck::CheckInstaller(nullptr, signer, &problem)) {
    case B_OK:
        return 0;
    case B_NOT_ALLOWED:
        fprintf(stderr, "%s: %s%s\n", program.c_str(), problem.c_str(), outcome);
        return kExitUntrusted;
    case B_BAD_VALUE:
        fprintf(stderr, "%s: --trusted-key %s\n", program.c_str(), problem.c_str());
        return kExitUsage;
    default:
        fprintf(stderr, "%s: the installer is damaged: %s%s\n", program.c_str(),
                problem.c_str(), outcome);
        return kExitUnreadable;
    }
}
