/*
 * Checks that the installer package is signed by a trusted key and that its resources match their
 * digest manifest. VerifyPackage does the full check for "--verify": it loads the configured
 * trusted keys, opens a PackageCheck over the read-only resources, prints the signer line, then
 * prints one verdict line per resource. CheckPackageBeforeInstall leaves the whole check to
 * PackageCheck::CheckInstaller. It turns the result into an exit status and one line on standard
 * error.
 */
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
    // Warnings are printed even when loading succeeds. A failed load ends with the usage status
    // before the package is opened.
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
    // The signer line comes first and is printed even when Open failed.
    fprintf(out, "%s\n", check.SignerText().c_str());
    // An untrusted signer ends the check here, with no per-resource lines.
    if (status == B_NOT_ALLOWED) {
        fprintf(out, "%s\n", check.Problem().c_str());
        return kExitUntrusted;
    }
    // Any other failure of Open marks the package damaged, but the listing still goes on.
    bool damaged = status != B_OK;
    if (damaged)
        fprintf(out, "damaged\t%s\n", check.Problem().c_str());
    // Without a manifest there is nothing to compare resources with, so the exit status depends
    // only on Open.
    if (check.GetSigning() == PackageCheck::kNoManifest) {
        if (!damaged)
            fprintf(out, "no digest manifest: the archives' own checksums are checked while "
                         "they are unpacked\n");
        return damaged ? kExitUnreadable : 0;
    }
    // Every (type, id) pair seen in the package is recorded here, so the second loop can find
    // manifest entries the package lacks.
    std::set<std::pair<type_code, int32>> present;
    for (const DigestManifest::Entry& resource : DigestManifest::Listed(resources)) {
        present.insert({resource.type, resource.id});
        const char* verdict = "intact";
        // A resource the manifest does not list is "added" and its digest is not checked.
        if (check.Manifest().Find(resource.type, resource.id) == nullptr)
            verdict = "added";
        else if (check.CheckResource(resource.type, resource.id) != B_OK)
            verdict = "damaged";
        // Any verdict but "intact" makes the exit status kExitUnreadable. For example, one added
        // resource among ten intact ones is enough.
        damaged = damaged || std::string(verdict) != "intact";
        fprintf(out, "%s\t%s\n", verdict,
                PackageCheck::ResourceWords(resource.type, resource.id, resource.name).c_str());
    }
    // A manifest entry whose pair was never seen among the package's resources is reported as
    // "missing".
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
    // The suffix goes only on the untrusted and damaged messages; for "--status" (installing
    // false) it is empty.
    const char* outcome = installing ? "; nothing was installed" : "";
    // B_BAD_VALUE stands for a trusted key file problem and gives the usage status. Any status
    // other than the three named ones counts as a damaged installer.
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
        fprintf(stderr, "%s: the installer is damaged: %s%s\n", program.c_str(), problem.c_str(),
                outcome);
        return kExitUnreadable;
    }
}
