/*
 * Computes SHA-256 through nettle, converts digests to and from hexadecimal, and hashes a whole
 * file by streaming it through one object. The nettle context sits behind a unique_ptr, so the
 * header needs only a forward declaration of sha256_ctx, and Update may be called any number of
 * times before Final.
 */
#include "Sha256.h"

#include "Entry.h"
#include "File.h"

#include <nettle/sha2.h>
#include <vector>

Sha256::Sha256()
    : fContext(std::make_unique<sha256_ctx>())
{
    sha256_init(fContext.get());
}

Sha256::~Sha256() = default;

void Sha256::Update(const void* data, size_t size)
{
    sha256_update(fContext.get(), size, static_cast<const uint8_t*>(data));
}

Sha256::Digest Sha256::Final()
{
    Digest digest{};
    sha256_digest(fContext.get(), digest.size(), digest.data());
    return digest;
}

std::string Sha256::Hex(const Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8 byte : digest) {
        // High nibble first: the byte 0xa7 gives "a7".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

bool Sha256::FromHex(const std::string& text, Digest* digest)
{
    if (text.size() != 2 * kSize)
        return false;
    // Maps one digit of either case to 0..15, or to -1; the pair "Fa" gives 15 * 16 + 10 = 250.
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < kSize; i++) {
        int high = value(text[2 * i]);
        int low = value(text[2 * i + 1]);
        // On a bad pair the digest already holds the bytes decoded before it.
        if (high < 0 || low < 0)
            return false;
        (*digest)[i] = uint8(high * 16 + low);
    }
    return true;
}

status_t Sha256::OfFile(const std::string& path, Digest* digest)
{
    BEntry entry(path.c_str(), false);
    if (entry.InitCheck() != B_OK)
        return entry.InitCheck();
    if (!entry.IsFile())
        return B_BAD_TYPE;
    BFile file(path.c_str(), B_READ_ONLY);
    if (file.InitCheck() != B_OK)
        return file.InitCheck();
    Sha256 hash;
    // Reads in 1 MiB pieces; an empty file gives the digest of no bytes.
    std::vector<uint8> buffer(1024 * 1024);
    while (true) {
        const ssize_t count = file.Read(buffer.data(), buffer.size());
        if (count < 0)
            return status_t(count);
        if (count == 0)
            break;
        hash.Update(buffer.data(), size_t(count));
    }
    *digest = hash.Final();
    return B_OK;
}
