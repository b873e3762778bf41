// DigestManifest: the SHA-256 of every resource an installer carries but the manifest
// and its signature ('RAWT' 2003 "VQC:digests", 'RAWT' 2004 "VQC:signature"), stored
// as UTF-8 text, one record a line, each line ending in a line feed:
//
//   velquor-digests 1
//   product <the configuration's app_name>
//   version <the configuration's version>
//   signer <the signer's public key in base64>        (signed installers only)
//   resource <type, 8 hex digits> <id> <size> <sha256, 64 hex digits> <name>
//
// Resource lines follow the installer's resource order; in text values a backslash is
// written "\\" and a line break "\n". The manifest is the signed data of a signed
// installer, so any change to a resource, or a resource added or removed, shows.
// A plain value.
#pragma once

#include "Sha256.h"
#include "SupportDefs.h"

#include <functional>
#include <string>
#include <vector>

class BResources;

class DigestManifest
{
public:
    struct Entry {
        type_code type = 0;
        int32 id = 0;
        uint64 size = 0;
        Sha256::Digest digest{};
        std::string name;
    };

    // Whether type/id is the manifest's or the signature's own resource.
    static bool IsOwnResource(type_code type, int32 id);
    // Every resource a manifest covers (all but its own), in the file's order: type, id,
    // size and name; the digests are not read.
    static std::vector<Entry> Listed(const BResources& resources);

    // The manifest of resources, product and version as given. B_OK, or the read error
    // with problem naming the resource.
    static status_t Compute(const BResources& resources, const std::string& product,
                            const std::string& version, DigestManifest* manifest,
                            std::string* problem);
    // The SHA-256 of one resource, read in pieces; check, when given, is called between
    // pieces (a stop checkpoint).
    static status_t Digest(const BResources& resources, type_code type, int32 id, uint64 size,
                           Sha256::Digest* digest, const std::function<void()>& check = nullptr);

    // Reads the text; B_BAD_DATA with problem naming the line otherwise.
    static status_t Parse(const std::string& text, DigestManifest* manifest, std::string* problem);
    std::string Text() const;

    const std::string& Product() const { return fProduct; }
    const std::string& Version() const { return fVersion; }
    // For a manifest made piece by piece.
    void SetNames(const std::string& product, const std::string& version)
    {
        fProduct = product;
        fVersion = version;
    }
    void AddEntry(const Entry& entry) { fEntries.push_back(entry); }

    // The base64 public key line of the signer, empty for an unsigned installer.
    const std::string& Signer() const { return fSigner; }
    void SetSigner(const std::string& base64) { fSigner = base64; }
    const std::vector<Entry>& Entries() const { return fEntries; }
    // The entry of type/id, or null.
    const Entry* Find(type_code type, int32 id) const;

private:
    std::string fProduct;
    std::string fVersion;
    std::string fSigner;
    std::vector<Entry> fEntries;
};
