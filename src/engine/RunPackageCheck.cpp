// The package check before the first change: the digest manifest, its signature and the
// digest of every archive the run will unpack.
#include "RunPackageCheck.h"

#include "RunOutput.h"
#include "RunState.h"

#include "Configuration.h"
#include "HostTypes.h"
#include "LibAlert.h"
#include "LibAppResource.h"
#include "Node.h"
#include "PackageCheck.h"
#include "ProcessFacts.h"
#include "StopContext.h"

#include <cstdio>

namespace
{

// The running installer's file as it stands: which file, its size and when its data or
// facts last changed (the change time cannot be set back by a writer).
std::string PackageIdentity()
{
    std::string path;
    struct stat facts {
    };
    if (GetExecutablePath(&path) != B_OK || BNode(path.c_str()).GetStat(&facts) != B_OK)
        return std::string();
    char text[160];
    // The identity is device, inode, size, and the modification and change times as
    // seconds.nanoseconds, joined by colons; when the path or stat fails it is empty, and
    // Unchanged then answers false.
    snprintf(text, sizeof(text), "%llu:%llu:%lld:%lld.%09ld:%lld.%09ld",
             static_cast<unsigned long long>(facts.st_dev),
             static_cast<unsigned long long>(facts.st_ino), static_cast<long long>(facts.st_size),
             static_cast<long long>(facts.st_mtim.tv_sec), facts.st_mtim.tv_nsec,
             static_cast<long long>(facts.st_ctim.tv_sec), facts.st_ctim.tv_nsec);
    return text;
}

} // namespace

bool RunPackageCheck::Check()
{
    fExpected.clear();
    fDamaged.clear();
    // The identity is taken before any hashing, so a file replaced while it is hashed shows as a
    // different identity below.
    fPackageIdentity = PackageIdentity();
    LibAppResource resources(B_READ_ONLY);
    // With no resources attached there is nothing to check, and the check passes.
    if (!resources.IsAttached())
        return true;
    PackageCheck check(resources);
    status_t status = check.Open(nullptr);
    // A failed Open keeps its status, so the loop below is skipped and the package is reported
    // damaged.
    if (status == B_OK && check.GetSigning() == PackageCheck::kNoManifest)
        return true;
    fOutput.UpdateStatus("Checking the package...");
    std::vector<int32> archives;
    // Besides the deinstaller, only items marked install_to_system are checked: item index 2 is
    // resource kItemResourceBase + 2.
    if (resources.HasResource(config::kArchiveResourceType, config::kDeinstallerResourceId))
        archives.push_back(config::kDeinstallerResourceId);
    BMessage instructions;
    fConfig.FindMessage(config::kInstallInstructions, &instructions);
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++) {
        if (item.GetBool(config::kInstallToSystem))
            archives.push_back(config::kItemResourceBase + index);
    }
    // The loop stops at the first failure; the checkpoint lets a stop request interrupt a long
    // hash.
    for (size_t i = 0; status == B_OK && i < archives.size(); i++) {
        status = check.CheckResource(config::kArchiveResourceType, archives[i],
                                     [] { StopContext::Checkpoint(); });
        const Sha256::Digest* digest = check.Expected(config::kArchiveResourceType, archives[i]);
        if (status == B_OK && digest != nullptr)
            fExpected[archives[i]] = *digest;
    }
    // A file that changed while it was checked was not checked.
    if (status == B_OK && (fPackageIdentity.empty() || PackageIdentity() != fPackageIdentity)) {
        // The run may still go on, but with the identity cleared, Unchanged reports false.
        fPackageIdentity.clear();
    }
    if (status != B_OK) {
        fDamaged = check.Problem();
        // Dropping the digests makes ExpectedDigest return null for every archive after a failed
        // check.
        fExpected.clear();
        fOutput.Log("The installer is damaged: %s\n", fDamaged.c_str());
        LibError(kDamagedText, fDamaged.c_str());
        return false;
    }
    return true;
}

const Sha256::Digest* RunPackageCheck::ExpectedDigest(int32 id) const
{
    auto found = fExpected.find(id);
    return found != fExpected.end() ? &found->second : nullptr;
}

void RunPackageCheck::NoteDamaged(const std::string& what)
{
    // The first damage noted is kept; later ones do not replace it.
    if (fDamaged.empty())
        fDamaged = what;
}

bool RunPackageCheck::Unchanged() const
{
    return !fPackageIdentity.empty() && PackageIdentity() == fPackageIdentity;
}

void RunPackageCheck::Reset()
{
    fExpected.clear();
    fDamaged.clear();
    fPackageIdentity.clear();
}
