/*
 * Generates, stores, reads and uses Ed25519 secret keys in an encrypted key file. The file's
 * single base64 line holds a header of marker bytes, salt and scrypt limits, followed by a sealed
 * part made of the key number, the 64-byte secret key and a BLAKE2b checksum of both. Sealing XORs
 * that part with an scrypt stream of the password, so the same Seal both encrypts and decrypts.
 * ReadFile goes through ReadKeyBytes, Unseal and KeyChecks before it fills the key; FileText runs
 * the reverse path. Buffers holding secret material are wiped after use, and fSecret is wiped on
 * destruction.
 */
#include "SecretKey.h"

#include "Base64.h"
#include "SystemFailure.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstring>
#include <sodium.h>

namespace
{

constexpr size_t kSaltSize = 32;
constexpr size_t kChecksumSize = 32;
// "Ed" "Sc" "B2", salt, ops limit, memory limit.
constexpr size_t kHeaderSize = 6 + kSaltSize + 8 + 8;
// Key number, secret key, checksum: the encrypted part.
constexpr size_t kSealedSize = 8 + 64 + kChecksumSize;
// 54 header bytes plus 104 sealed bytes give 158 decoded bytes.
constexpr size_t kFileBytes = kHeaderSize + kSealedSize;
constexpr size_t kMaxKeyFile = 64 * 1024;
// Limits on what a key file may ask of scrypt before a password is even tried.
constexpr uint64 kMaxMemLimit = uint64(4) << 30;

uint64 LoadLE(const uint8* bytes)
{
    // Little-endian: bytes 01 02 followed by six zeros give 0x0201.
    uint64 value = 0;
    for (int i = 7; i >= 0; i--)
        value = value << 8 | bytes[i];
    return value;
}

void StoreLE(uint8* bytes, uint64 value)
{
    for (int i = 0; i < 8; i++)
        bytes[i] = uint8(value >> (8 * i));
}

void Checksum(const uint8* number, const uint8* secret, uint8* out)
{
    crypto_generichash_state state;
    // 32-byte BLAKE2b over the two algorithm bytes, the key number and the secret key, 74 bytes in
    // all.
    crypto_generichash_init(&state, nullptr, 0, kChecksumSize);
    const uint8 algorithm[2] = {'E', 'd'};
    crypto_generichash_update(&state, algorithm, 2);
    crypto_generichash_update(&state, number, 8);
    crypto_generichash_update(&state, secret, 64);
    crypto_generichash_final(&state, out, kChecksumSize);
}

// Xors the sealed part with the scrypt stream of the password.
bool Seal(uint8* sealed, const std::string& password, const uint8* salt, uint64 opsLimit,
          uint64 memLimit)
{
    // The stream covers exactly the 104 sealed bytes. memLimit is narrowed to size_t for the
    // library call.
    uint8 stream[kSealedSize];
    if (crypto_pwhash_scryptsalsa208sha256(stream, sizeof(stream), password.data(), password.size(),
                                           salt, opsLimit, size_t(memLimit)) != 0)
        return false;
    for (size_t i = 0; i < kSealedSize; i++)
        sealed[i] ^= stream[i];
    sodium_memzero(stream, sizeof(stream));
    return true;
}

} // namespace

SecretKey::~SecretKey()
{
    sodium_memzero(fSecret.data(), fSecret.size());
}

status_t SecretKey::Generate(SecretKey* key)
{
    if (sodium_init() < 0)
        return B_ERROR;
    PublicKey::KeyNumber number;
    PublicKey::KeyBytes bytes;
    // The key number is random and is not derived from the key.
    randombytes_buf(number.data(), number.size());
    if (crypto_sign_keypair(bytes.data(), key->fSecret.data()) != 0)
        return B_ERROR;
    key->fPublic = PublicKey(number, bytes);
    return B_OK;
}

namespace
{

// The decoded key line of a key file (the line after the comment), checked for the
// format's signature.
status_t ReadKeyBytes(const std::string& path, std::vector<uint8>* bytes, std::string* problem)
{
    std::string text;
    status_t status = WholeFile::ReadStart(path, size_t(kMaxKeyFile), &text);
    if (status != B_OK) {
        *problem = "cannot read the secret key file: " + SystemFailure::Describe(status);
        return status;
    }
    // The key line is the one after the first line break, or the whole text if there is none.
    // Trailing carriage returns and blanks are trimmed.
    size_t start = text.find('\n');
    std::string line = start == std::string::npos ? text : text.substr(start + 1);
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    // Bytes 2 and 3, the key derivation marker, are left for ReadFile to judge.
    if (!Base64Decode(line, bytes) || bytes->size() != kFileBytes || (*bytes)[0] != 'E' ||
        (*bytes)[1] != 'd' || (*bytes)[4] != 'B' || (*bytes)[5] != '2') {
        *problem = "not a secret key file";
        return B_BAD_DATA;
    }
    return B_OK;
}

// Opens the sealed part of an encrypted key file in place with the password asked for.
status_t Unseal(std::vector<uint8>& bytes, const SecretKey::Password& password,
                std::string* problem)
{
    uint8* sealed = bytes.data() + kHeaderSize;
    const uint8* salt = bytes.data() + 6;
    const uint64 opsLimit = LoadLE(bytes.data() + 6 + kSaltSize);
    const uint64 memLimit = LoadLE(bytes.data() + 6 + kSaltSize + 8);
    // The limits are checked before the password callback runs, so an oversized request never
    // prompts.
    if (memLimit > kMaxMemLimit) {
        *problem = "the secret key file asks for too much memory to decrypt";
        return B_BAD_DATA;
    }
    std::string secret;
    status_t status = password(&secret);
    if (status != B_OK) {
        *problem = "no password for the secret key";
        return status;
    }
    // The secret copy is wiped whether or not sealing succeeded.
    const bool sealedOk = Seal(sealed, secret, salt, opsLimit, memLimit);
    sodium_memzero(secret.data(), secret.size());
    if (!sealedOk) {
        *problem = "cannot derive the key from the password (out of memory?)";
        return B_NO_MEMORY;
    }
    return B_OK;
}

// Whether the opened key's checksum holds; a key stored without password may carry no
// checksum, and its halves must then agree.
bool KeyChecks(const uint8* sealed, bool encrypted)
{
    uint8 check[kChecksumSize];
    // An encrypted key has only this test, so a wrong password surfaces as a checksum mismatch.
    Checksum(sealed, sealed + 8, check);
    if (sodium_memcmp(check, sealed + 8 + 64, kChecksumSize) == 0)
        return true;
    if (encrypted)
        return false;
    uint8 zero[kChecksumSize] = {};
    uint8 publicPart[32];
    uint8 secretPart[64];
    // With a zero checksum, the first 32 bytes of the stored secret are used as a seed, and the
    // regenerated 64-byte secret must equal the stored one.
    const bool matches = sodium_memcmp(zero, sealed + 8 + 64, kChecksumSize) == 0 &&
                         crypto_sign_seed_keypair(publicPart, secretPart, sealed + 8) == 0 &&
                         sodium_memcmp(secretPart, sealed + 8, 64) == 0;
    sodium_memzero(secretPart, sizeof(secretPart));
    return matches;
}

} // namespace

status_t SecretKey::ReadFile(const std::string& path, const Password& password, SecretKey* key,
                             std::string* problem)
{
    if (sodium_init() < 0)
        return B_ERROR;
    std::vector<uint8> bytes;
    status_t status = ReadKeyBytes(path, &bytes, problem);
    if (status != B_OK)
        return status;
    // "Sc" marks an encrypted file and two zero bytes an unencrypted one; anything else is
    // refused.
    const bool encrypted = bytes[2] == 'S' && bytes[3] == 'c';
    if (!encrypted && !(bytes[2] == 0 && bytes[3] == 0)) {
        *problem = "the secret key file uses an unknown key derivation";
        return B_BAD_DATA;
    }
    uint8* sealed = bytes.data() + kHeaderSize;
    if (encrypted) {
        status = Unseal(bytes, password, problem);
        if (status != B_OK)
            return status;
    }
    if (!KeyChecks(sealed, encrypted)) {
        sodium_memzero(bytes.data(), bytes.size());
        *problem = encrypted ? "wrong password for the secret key" : "the secret key is damaged";
        return encrypted ? B_PERMISSION_DENIED : B_BAD_DATA;
    }
    PublicKey::KeyNumber number;
    PublicKey::KeyBytes publicBytes;
    std::memcpy(number.data(), sealed, 8);
    std::memcpy(key->fSecret.data(), sealed + 8, 64);
    // The public key is derived from the secret, while the key number comes from the file.
    crypto_sign_ed25519_sk_to_pk(publicBytes.data(), key->fSecret.data());
    key->fPublic = PublicKey(number, publicBytes);
    sodium_memzero(bytes.data(), bytes.size());
    return B_OK;
}

std::string SecretKey::FileText(const std::string& password, uint64 opsLimit, uint64 memLimit) const
{
    // A zero limit selects the library's sensitive default.
    if (opsLimit == 0)
        opsLimit = crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE;
    if (memLimit == 0)
        memLimit = crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE;
    uint8 bytes[kFileBytes] = {'E', 'd', 'S', 'c', 'B', '2'};
    // With an empty password, zero derivation bytes are written and Seal is skipped; salt and
    // limits are still stored.
    if (password.empty()) {
        bytes[2] = 0;
        bytes[3] = 0;
    }
    uint8* salt = bytes + 6;
    randombytes_buf(salt, kSaltSize);
    StoreLE(bytes + 6 + kSaltSize, opsLimit);
    StoreLE(bytes + 6 + kSaltSize + 8, memLimit);
    uint8* sealed = bytes + kHeaderSize;
    std::memcpy(sealed, fPublic.Number().data(), 8);
    std::memcpy(sealed + 8, fSecret.data(), 64);
    // The checksum is computed over the plain key before sealing, which is what KeyChecks compares
    // after unsealing.
    Checksum(sealed, sealed + 8, sealed + 8 + 64);
    std::string text;
    // If sealing fails, text stays empty and an empty string is returned.
    if (password.empty() || Seal(sealed, password, salt, opsLimit, memLimit)) {
        text = "untrusted comment: minisign encrypted secret key\n" +
               Base64Encode(bytes, sizeof(bytes)) + "\n";
    }
    sodium_memzero(bytes, sizeof(bytes));
    return text;
}

std::array<uint8, 64> SecretKey::Sign(const uint8* data, size_t size) const
{
    std::array<uint8, 64> signature{};
    // Returns a 64-byte detached Ed25519 signature over the given bytes.
    crypto_sign_detached(signature.data(), nullptr, data, size, fSecret.data());
    return signature;
}
