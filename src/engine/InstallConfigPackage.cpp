// The package check before the first change: the digest manifest, its signature and the
// digest of every archive the run will unpack.
#include "InstallConfig.h"

#include "Configuration.h"
#include "LibAlert.h"
#include "LibAppResource.h"
#include "PackageCheck.h"
#include "StopContext.h"

// Both fExpected and fDamaged are cleared first, so a repeated check keeps nothing from an earlier
// one. Without attached resources, or with no manifest, there is nothing to verify and the check
// passes. If Open fails, the loop below never runs and the failure path reports the problem.
bool InstallConfig::CheckPackage()
{
    fExpected.clear();
    fDamaged.clear();
    LibAppResource resources(B_READ_ONLY);
    if (!resources.IsAttached())
        return true;
    PackageCheck check(resources);
    status_t status = check.Open(nullptr);
    if (status == B_OK && check.GetSigning() == PackageCheck::kNoManifest)
        return true;
    UpdateStatus("Checking the package...");
    std::vector<int32> archives;
    if (resources.HasResource(config::kArchiveResourceType, config::kDeinstallerResourceId))
        archives.push_back(config::kDeinstallerResourceId);
    BMessage instructions;
    // The result is ignored because missing instructions leave the message empty, and then the
    // loop finds no items.
    FindMessage(config::kInstallInstructions, &instructions);
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        if (item.GetBool(config::kInstallToSystem))
            archives.push_back(config::kItemResourceBase + index);
    }
    // The loop stops at the first archive whose check fails.
    for (size_t i = 0; status == B_OK && i < archives.size(); i++) {
        status = check.CheckResource(config::kArchiveResourceType, archives[i],
                                     [] { StopContext::Checkpoint(); });
        const Sha256::Digest* digest = check.Expected(config::kArchiveResourceType, archives[i]);
        // A digest is recorded only for an archive that passed and that the manifest lists.
        if (status == B_OK && digest != nullptr)
            fExpected[archives[i]] = *digest;
    }
    if (status != B_OK) {
        fDamaged = check.Problem();
        fExpected.clear();
        Log("The installer is damaged: %s\n", fDamaged.c_str());
        LibError(kDamagedText, fDamaged.c_str());
        return false;
    }
    return true;
}

const Sha256::Digest* InstallConfig::ExpectedDigest(int32 id) const
{
    auto found = fExpected.find(id);
    // Returns null for an id with no recorded digest.
    return found != fExpected.end() ? &found->second : nullptr;
}

void InstallConfig::NoteDamaged(const std::string& what)
{
    // The first damage noted is kept, and later reports do not replace it.
    if (fDamaged.empty())
        fDamaged = what;
}
