// Feeds arbitrary text to the digest manifest, signature, public key and trusted comment
// readers: each must refuse or read it without crashing or over-reading, and whatever
// reads must write back to text that reads the same.
#include "DigestManifest.h"
#include "PackageSignature.h"
#include "PublicKey.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;

    DigestManifest manifest;
    if (DigestManifest::Parse(text, &manifest, &problem) == B_OK) {
        DigestManifest again;
        if (DigestManifest::Parse(manifest.Text(), &again, &problem) != B_OK ||
            again.Text() != manifest.Text())
            abort();
    }

    PackageSignature signature;
    if (PackageSignature::Parse(text, &signature, &problem) == B_OK) {
        PackageSignature again;
        if (PackageSignature::Parse(signature.Text(), &again, &problem) != B_OK ||
            again.Text() != signature.Text())
            abort();
        // A key of the signature's number that did not make it: never verifies.
        PublicKey key(signature.KeyNumber(), PublicKey::KeyBytes{});
        if (signature.Verify(key, data, size) == B_OK)
            abort();
        PackageSignature::Names names;
        if (PackageSignature::ParsePackageComment(signature.TrustedComment(), &names) &&
            PackageSignature::PackageComment(names) != signature.TrustedComment())
            abort();
    }

    PublicKey key;
    if (PublicKey::Parse(text, &key, &problem) == B_OK) {
        PublicKey again;
        if (PublicKey::Parse(key.FileText(), &again, &problem) != B_OK || !(again == key))
            abort();
    }
    return 0;
}
