// Sha256: the SHA-256 digest of bytes fed in pieces, with its hexadecimal form. One
// thread at a time per object.
#pragma once

#include "SupportDefs.h"

#include <array>
#include <memory>
#include <string>

struct sha256_ctx;

class Sha256
{
public:
    static constexpr size_t kSize = 32;
    using Digest = std::array<uint8, kSize>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, size_t size);
    // The digest of everything fed since the start; the object then starts over.
    Digest Final();

    // The digest of the regular file at path (a final link is not followed): B_OK, or
    // B_BAD_TYPE for anything but a regular file, or the read's error.
    static status_t OfFile(const std::string& path, Digest* digest);
    // Lower-case hexadecimal, 64 characters.
    static std::string Hex(const Digest& digest);
    // False unless text is exactly 64 hexadecimal digits.
    static bool FromHex(const std::string& text, Digest* digest);

private:
    std::unique_ptr<sha256_ctx> fContext;
};
