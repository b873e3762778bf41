// PackageCheck: what an installer checks of its own package before it places anything:
// the signature of its digest manifest (and whether the signer is trusted), that every
// resource is listed with its size and no resource was added or removed, and the SHA-256
// of each resource against the manifest. An installer built before digest manifests
// existed has none; it is then "not signed" and only the archives' own checks apply.
// Holds the resources it was given by reference; one thread at a time.
#pragma once

#include "DigestManifest.h"
#include "PackageSignature.h"
#include "PublicKey.h"
#include "SupportDefs.h"

#include <functional>
#include <string>

class BResources;
class TrustedKeys;

class PackageCheck
{
public:
    enum Signing { kNoManifest, kUnsigned, kSigned };

    explicit PackageCheck(const BResources& resources);

    // Reads the manifest and the signature and checks them, the resource index and the
    // digest of every resource but the items' archives (the configuration, the
    // deinstaller, the help, the program's own resources). B_OK when intact; B_BAD_DATA when
    // damaged (Problem() names what); B_NOT_ALLOWED when trusted keys are configured and the
    // installer is not signed by one of them (trusted null: no trust policy).
    status_t Open(const TrustedKeys* trusted);

    Signing GetSigning() const { return fSigning; }
    // "signed by PUBLISHER, key ID" or "not signed".
    std::string SignerText() const;
    std::string KeyId() const { return fSignature.KeyId(); }
    // What is damaged, in words ("the configuration (CSTR 2002 VQC:configuration) is
    // damaged"), after a failed Open or CheckResource.
    const std::string& Problem() const { return fProblem; }

    // Checks the digest of one resource: B_OK when it matches (or there is no manifest
    // to check against), B_BAD_DATA with Problem() set when it does not.
    status_t CheckResource(type_code type, int32 id,
                           const std::function<void()>& checkpoint = nullptr);
    // The manifest's digest of a resource, or null (no manifest, or not listed).
    const Sha256::Digest* Expected(type_code type, int32 id) const;
    const DigestManifest& Manifest() const { return fManifest; }

    // The check of the installer at path (null: the running program) under the trust
    // policy configured for the process (TrustedKeys::LoadConfigured): B_OK with signer
    // set to SignerText(); B_BAD_DATA or B_NOT_ALLOWED as Open, or B_BAD_VALUE for a
    // trusted key file that cannot be read, with problem set.
    static status_t CheckInstaller(const char* path, std::string* signer, std::string* problem);

    // After resources were changed in place (a help file stored): writes the digest
    // manifest anew (collected, as every write, until the resources are synced). B_OK
    // also when there is none; B_NOT_ALLOWED for a signed installer, which only its
    // publisher can change.
    static status_t RefreshDigests(BResources& resources);
    // Whether the resources carry a signature.
    static bool IsSigned(const BResources& resources);

    // Words for a resource: "item 2100 \"name\"", "the configuration", "the deinstaller"...
    static std::string ResourceWords(type_code type, int32 id, const std::string& name);

private:
    status_t _Damaged(const std::string& problem);
    // Verifies the signature of the manifest text against the signer it names; with
    // trusted given, the signer must be one of them.
    status_t _CheckSigner(const std::string& text, const std::string& signatureText,
                          bool signaturePresent, const TrustedKeys* trusted);
    // Every resource of the package is listed in the manifest with its size, and nothing
    // listed is missing.
    status_t _CheckListed();

    const BResources& fResources;
    Signing fSigning = kNoManifest;
    DigestManifest fManifest;
    PackageSignature fSignature;
    PackageSignature::Names fNames;
    std::string fProblem;
};
