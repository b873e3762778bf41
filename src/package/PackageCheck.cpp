/*
 * Checks an installer's own resources against its digest manifest and that manifest's signature
 * before anything is placed. Open reads both texts with ReadText and parses the manifest. It then
 * runs _CheckSigner for the signature and the trust policy, _CheckListed for the resource index,
 * and CheckResource for every resource but the item archives, which later callers check one at a
 * time through CheckResource. fSigning records how far Open got and decides whether Expected and
 * CheckResource have anything to check. fProblem holds the words for the latest failure.
 * CheckInstaller wraps the whole check for a path or the running program, and RefreshDigests
 * rewrites an unsigned installer's manifest.
 */
#include "PackageCheck.h"

#include "Configuration.h"
#include "LibAppResource.h"
#include "Resources.h"
#include "TrustedKeys.h"

#include <cstdio>
#include <memory>
#include <set>
#include <utility>

namespace
{

// A manifest or signature larger than this is damage, not data.
constexpr size_t kMaxManifestSize = 16 * 1024 * 1024;

// A missing resource is not an error: present becomes false, B_OK is returned and text is left
// untouched, so callers must test present first. The size comes from the index before any data is
// loaded, so an entry above 16 MiB is refused with B_BAD_DATA without being read.
status_t ReadText(const BResources& resources, int32 id, std::string* text, bool* present)
{
    size_t size = 0;
    *present = resources.GetResourceInfo(config::kArchiveResourceType, id, nullptr, &size);
    if (!*present)
        return B_OK;
    if (size > kMaxManifestSize)
        return B_BAD_DATA;
    status_t status = B_OK;
    const std::vector<uint8> data =
        resources.FindResource(config::kArchiveResourceType, id, nullptr, &status);
    if (status != B_OK)
        return status;
    text->assign(data.begin(), data.end());
    return B_OK;
}

} // namespace

PackageCheck::PackageCheck(const BResources& resources) : fResources(resources) {}

// Archive resources from kItemResourceBase upward are items. Anything not named here falls through
// to the generic form built from the type code.
std::string PackageCheck::ResourceWords(type_code type, int32 id, const std::string& name)
{
    if (type == config::kConfigResourceType && id == config::kConfigResourceId)
        return "the configuration";
    if (type == config::kArchiveResourceType) {
        if (id == config::kDeinstallerResourceId)
            return "the deinstaller";
        if (id == config::kHelpResourceId)
            return "the help";
        if (id >= config::kItemResourceBase)
            return "item \"" + name + "\"";
    }
    // The type is split highest byte first, so 0x43535452 reads "CSTR". Whether char is signed or
    // not, any byte outside 0x20..0x7e, including those from 0x80 up, becomes '?'.
    char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), '\0'};
    for (int i = 0; i < 4; i++) {
        if (code[i] < 0x20 || code[i] > 0x7e)
            code[i] = '?';
    }
    // The quoted name is appended only when it is non-empty. For example, type 0x43535452, id 7
    // and an empty name give "resource CSTR 7".
    return "resource " + std::string(code) + " " + std::to_string(id) +
           (name.empty() ? "" : " \"" + name + "\"");
}

std::string PackageCheck::SignerText() const
{
    // Both kUnsigned and kNoManifest read "not signed". The publisher comes from the trusted
    // comment parsed in _CheckSigner.
    if (fSigning != kSigned)
        return "not signed";
    return "signed by " + fNames.publisher + ", key " + KeyId();
}

// Records the words and returns B_BAD_DATA, so each damage path in Open and the checks is a single
// return.
status_t PackageCheck::_Damaged(const std::string& problem)
{
    fProblem = problem;
    return B_BAD_DATA;
}

status_t PackageCheck::Open(const TrustedKeys* trusted)
{
    // Resetting first means a repeated Open keeps nothing from an earlier result. fSigning stays
    // kNoManifest until the manifest parses, so after any earlier failure Expected and
    // CheckResource behave as if there were no manifest.
    fSigning = kNoManifest;
    fProblem.clear();
    // An empty trusted set counts as no policy, the same as null.
    const bool policy = trusted != nullptr && !trusted->IsEmpty();
    std::string text;
    bool present = false;
    status_t status = ReadText(fResources, config::kDigestsResourceId, &text, &present);
    if (status != B_OK)
        return _Damaged("the digest manifest is damaged");
    std::string signatureText;
    bool signaturePresent = false;
    status = ReadText(fResources, config::kSignatureResourceId, &signatureText, &signaturePresent);
    if (status != B_OK)
        return _Damaged("the signature is damaged");
    // A signature without a manifest signs nothing and counts as damage. Without either, the
    // installer predates manifests and passes unless a policy requires a signature.
    if (!present) {
        if (signaturePresent)
            return _Damaged("the digest manifest is missing");
        if (policy) {
            fProblem = "not signed by a trusted key (not signed)";
            return B_NOT_ALLOWED;
        }
        return B_OK;
    }
    std::string why;
    if (DigestManifest::Parse(text, &fManifest, &why) != B_OK)
        return _Damaged("the digest manifest is damaged (" + why + ")");
    // kUnsigned holds from here until _CheckSigner proves a signature. CheckResource now compares
    // against the manifest.
    fSigning = kUnsigned;

    // Without a policy, null is passed, so _CheckSigner still verifies any signature present but
    // never refuses a signer.
    status = _CheckSigner(text, signatureText, signaturePresent, policy ? trusted : nullptr);
    if (status != B_OK)
        return status;
    // The index is compared before anything is hashed, so additions, removals and size or name
    // changes are reported first.
    status = _CheckListed();
    if (status != B_OK)
        return status;
    // Everything but the items' archives, which are checked when they are selected.
    for (const DigestManifest::Entry& entry : fManifest.Entries()) {
        if (entry.type == config::kArchiveResourceType && entry.id >= config::kItemResourceBase)
            continue;
        status = CheckResource(entry.type, entry.id);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

status_t PackageCheck::_CheckSigner(const std::string& text, const std::string& signatureText,
                                    bool signaturePresent, const TrustedKeys* trusted)
{
    const bool policy = trusted != nullptr;
    std::string why;
    status_t status = B_OK;
    // A signature is expected when either a signature resource exists or the manifest names a
    // signer. Having one without the other is damage.
    if (signaturePresent || !fManifest.Signer().empty()) {
        if (!signaturePresent)
            return _Damaged("the signature is missing");
        PublicKey signer;
        // The signer key is read from the manifest text, which is the very text the signature
        // covers.
        if (fManifest.Signer().empty() ||
            PublicKey::Parse(fManifest.Signer(), &signer, &why) != B_OK)
            return _Damaged("the digest manifest names no signer");
        if (PackageSignature::Parse(signatureText, &fSignature, &why) != B_OK)
            return _Damaged("the signature is damaged (" + why + ")");
        // Verify gives B_MISMATCHED_VALUES only when the key numbers differ, and that case names
        // both key IDs. Every other failure gets the generic message.
        status =
            fSignature.Verify(signer, reinterpret_cast<const uint8*>(text.data()), text.size());
        if (status == B_MISMATCHED_VALUES)
            return _Damaged("the signature was made by another key (" + fSignature.KeyId() +
                            ") than the package names (" + signer.Id() + ")");
        if (status != B_OK)
            return _Damaged("the signature does not match the digest manifest");
        // The trusted comment must name the manifest's product and version. The publisher is not
        // compared; it is only kept for SignerText.
        if (!PackageSignature::ParsePackageComment(fSignature.TrustedComment(), &fNames) ||
            fNames.product != fManifest.Product() || fNames.version != fManifest.Version())
            return _Damaged("the signature names another product");
        // kSigned is set before the trust test, so a validly signed but untrusted package still
        // reports its signer through SignerText.
        fSigning = kSigned;
        if (policy && !trusted->Contains(signer)) {
            fProblem = "not signed by a trusted key (signed by " + fNames.publisher + ", key " +
                       signer.Id() + ")";
            return B_NOT_ALLOWED;
        }
    } else if (policy) {
        fProblem = "not signed by a trusted key (not signed)";
        return B_NOT_ALLOWED;
    }
    return B_OK;
}

status_t PackageCheck::_CheckListed()
{
    // Every resource listed, with its size; nothing added.
    std::set<std::pair<type_code, int32>> listed;
    // Listed yields the resources actually present. Each must appear in the manifest with the same
    // size and name; a manifest entry whose size differs from the index is reported as damaged.
    for (const DigestManifest::Entry& present : DigestManifest::Listed(fResources)) {
        const DigestManifest::Entry* entry = fManifest.Find(present.type, present.id);
        if (entry == nullptr)
            return _Damaged(ResourceWords(present.type, present.id, present.name) +
                            " was added to the package");
        if (entry->size != present.size || entry->name != present.name)
            return _Damaged(ResourceWords(present.type, present.id, entry->name) + " is damaged");
        // The pairs seen here let the second loop find manifest entries that have no resource.
        listed.insert({present.type, present.id});
    }
    for (const DigestManifest::Entry& entry : fManifest.Entries()) {
        if (listed.count({entry.type, entry.id}) == 0)
            return _Damaged(ResourceWords(entry.type, entry.id, entry.name) + " is missing");
    }
    return B_OK;
}

const Sha256::Digest* PackageCheck::Expected(type_code type, int32 id) const
{
    // The returned pointer points into fManifest.
    if (fSigning == kNoManifest)
        return nullptr;
    const DigestManifest::Entry* entry = fManifest.Find(type, id);
    return entry != nullptr ? &entry->digest : nullptr;
}

status_t PackageCheck::CheckResource(type_code type, int32 id,
                                     const std::function<void()>& checkpoint)
{
    // With no manifest every resource passes, including after an Open that failed before the
    // manifest parsed.
    if (fSigning == kNoManifest)
        return B_OK;
    const DigestManifest::Entry* entry = fManifest.Find(type, id);
    const char* name = nullptr;
    size_t size = 0;
    const bool present = fResources.GetResourceInfo(type, id, &name, &size);
    // An unlisted resource that is present was added. One that is unlisted and absent passes,
    // since there is nothing to compare.
    if (entry == nullptr)
        return present ? _Damaged(ResourceWords(type, id, name != nullptr ? name : "") +
                                  " was added to the package")
                       : B_OK;
    if (!present)
        return _Damaged(ResourceWords(type, id, entry->name) + " is missing");
    Sha256::Digest digest{};
    // The size is tested first, so a size mismatch is reported without hashing. checkpoint is
    // handed on to DigestManifest::Digest.
    if (size != entry->size ||
        DigestManifest::Digest(fResources, type, id, size, &digest, checkpoint) != B_OK ||
        digest != entry->digest)
        return _Damaged(ResourceWords(type, id, entry->name) + " is damaged");
    return B_OK;
}

status_t PackageCheck::CheckInstaller(const char* path, std::string* signer, std::string* problem)
{
    TrustedKeys trusted;
    std::vector<std::string> warnings;
    // Warnings are printed but do not fail the check. A load failure returns B_BAD_VALUE with
    // problem as LoadConfigured left it.
    status_t status = trusted.LoadConfigured(problem, &warnings);
    for (const std::string& warning : warnings)
        fprintf(stderr, "%s\n", warning.c_str());
    if (status != B_OK)
        return B_BAD_VALUE;
    std::unique_ptr<LibAppResource> resources =
        path != nullptr ? std::make_unique<LibAppResource>(path, uint32(B_READ_ONLY))
                        : std::make_unique<LibAppResource>(uint32(B_READ_ONLY));
    // check keeps a reference to *resources; the unique_ptr in the same scope keeps it alive for
    // as long as check exists.
    PackageCheck check(*resources);
    status = check.Open(&trusted);
    *signer = check.SignerText();
    *problem = check.Problem();
    return status;
}

bool PackageCheck::IsSigned(const BResources& resources)
{
    // Only the presence of the signature resource is tested, not its contents.
    return resources.HasResource(config::kArchiveResourceType, config::kSignatureResourceId);
}

status_t PackageCheck::RefreshDigests(BResources& resources)
{
    // A rewritten manifest would no longer be the text the signature covers.
    if (IsSigned(resources))
        return B_NOT_ALLOWED;
    std::string text;
    bool present = false;
    // An unreadable manifest and an absent one both return B_OK without writing anything.
    if (ReadText(resources, config::kDigestsResourceId, &text, &present) != B_OK || !present)
        return B_OK;
    DigestManifest old;
    std::string problem;
    if (DigestManifest::Parse(text, &old, &problem) != B_OK)
        return B_BAD_DATA;
    DigestManifest manifest;
    // Product and version carry over from the old manifest, while the entries are computed anew
    // from the current resources.
    status_t status =
        DigestManifest::Compute(resources, old.Product(), old.Version(), &manifest, &problem);
    if (status != B_OK)
        return status;
    text = manifest.Text();
    return resources.AddResource(config::kArchiveResourceType, config::kDigestsResourceId,
                                 text.data(), text.size(), config::kDigestsResourceName);
}
