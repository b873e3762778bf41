// PackageSignature: a detached signature in the signing tool's four-line format:
//
//   untrusted comment: <text>
//   base64("ED", key number (8), Ed25519 signature of the BLAKE2b-512 digest of the data)
//   trusted comment: <text>
//   base64(Ed25519 signature of the first signature followed by the trusted comment)
//
// ("Ed" signatures, made over the data itself, are read too.) The trusted comment of a
// package's signature names its product, version and publisher:
//   velquor-package product "NAME" version "VERSION" publisher "NAME"
// with '"' and '\' escaped by '\'. A plain value.
#pragma once

#include "PublicKey.h"
#include "SupportDefs.h"

#include <array>
#include <string>

class SecretKey;

class PackageSignature
{
public:
    // The product, version and publisher a package's trusted comment names.
    struct Names {
        std::string product;
        std::string version;
        std::string publisher;
        bool operator==(const Names& other) const = default;
    };

    // Reads a signature file's text. B_BAD_DATA with problem set when it is not one
    // (a truncated signature included).
    static status_t Parse(const std::string& text, PackageSignature* signature,
                          std::string* problem);
    // Signs data with key; the trusted comment is one line (line breaks become blanks).
    static PackageSignature Create(const SecretKey& key, const uint8* data, size_t size,
                                   const std::string& trustedComment);

    // The four lines, each ending in a line break.
    std::string Text() const;

    // B_OK when both signatures hold for data under key; B_MISMATCHED_VALUES when the
    // signature was made by another key (its key ID differs); B_NOT_ALLOWED when it does
    // not hold (the data or the trusted comment changed).
    status_t Verify(const PublicKey& key, const uint8* data, size_t size) const;

    const PublicKey::KeyNumber& KeyNumber() const { return fKeyNumber; }
    std::string KeyId() const { return PublicKey::IdOf(fKeyNumber); }
    const std::string& TrustedComment() const { return fTrustedComment; }

    static std::string PackageComment(const Names& names);
    // False when the comment is not a package's.
    static bool ParsePackageComment(const std::string& comment, Names* names);

private:
    bool fPrehashed = true;
    PublicKey::KeyNumber fKeyNumber{};
    std::array<uint8, 64> fSignature{};
    std::string fUntrustedComment;
    std::string fTrustedComment;
    std::array<uint8, 64> fGlobalSignature{};
};
