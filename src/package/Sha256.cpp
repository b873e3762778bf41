#include "Sha256.h"

#include <nettle/sha2.h>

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

Sha256::Digest Sha256::Of(const void* data, size_t size)
{
    Sha256 hash;
    hash.Update(data, size);
    return hash.Final();
}

std::string Sha256::Hex(const Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8 byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

bool Sha256::FromHex(const std::string& text, Digest* digest)
{
    if (text.size() != 2 * kSize)
        return false;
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
        if (high < 0 || low < 0)
            return false;
        (*digest)[i] = uint8(high * 16 + low);
    }
    return true;
}
