// PublicKey: an Ed25519 public key in the two-line key file format of the common signing
// tool ("untrusted comment: ..." then base64 of "Ed", the 8-byte key number and the key).
// A plain value.
#pragma once

#include "SupportDefs.h"

#include <array>
#include <string>

class PublicKey
{
public:
    using KeyNumber = std::array<uint8, 8>;
    using KeyBytes = std::array<uint8, 32>;

    PublicKey() = default;
    PublicKey(const KeyNumber& number, const KeyBytes& key);

    // Reads a key file's text, or the base64 line alone. B_BAD_DATA with problem set when
    // it is not such a key.
    static status_t Parse(const std::string& text, PublicKey* key, std::string* problem);
    // Parse of the file at path; B_ENTRY_NOT_FOUND (or the read's error) when unreadable.
    static status_t ReadFile(const std::string& path, PublicKey* key, std::string* problem);

    // The key ID as the signing tool prints it: 16 upper-case hexadecimal digits of the
    // key number read as a little-endian integer.
    std::string Id() const;
    // The base64 line and the whole file text.
    std::string Base64() const;
    std::string FileText() const;

    const KeyNumber& Number() const { return fNumber; }
    const KeyBytes& Bytes() const { return fKey; }
    bool operator==(const PublicKey& other) const = default;

    static std::string IdOf(const KeyNumber& number);

private:
    KeyNumber fNumber{};
    KeyBytes fKey{};
};
