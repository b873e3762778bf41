// SecretKey: an Ed25519 secret key in the signing tool's secret key file format: base64
// of "Ed", the key derivation ("Sc" for scrypt, two zero bytes for none), "B2", a salt,
// the scrypt limits, then the key number, the secret key and a BLAKE2b check of them,
// encrypted by xor with the scrypt stream of the password. Holds the key in memory,
// wiped when the object goes. One thread at a time.
#pragma once

#include "PublicKey.h"
#include "SupportDefs.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class SecretKey
{
public:
    using Password = std::function<status_t(std::string* password)>;

    SecretKey() = default;
    ~SecretKey();
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;

    // A new random key pair.
    static status_t Generate(SecretKey* key);

    // Reads the key file at path; password is asked only when the file is encrypted.
    // B_PERMISSION_DENIED for a wrong password, B_BAD_DATA for a file that is no key.
    static status_t ReadFile(const std::string& path, const Password& password, SecretKey* key,
                             std::string* problem);
    // The key file's text, encrypted with password unless it is empty; opsLimit and
    // memLimit are the scrypt costs (0: the signing tool's own, the "sensitive" ones).
    std::string FileText(const std::string& password, uint64 opsLimit = 0,
                         uint64 memLimit = 0) const;

    const PublicKey& Public() const { return fPublic; }

    // The Ed25519 signature of data.
    std::array<uint8, 64> Sign(const uint8* data, size_t size) const;

private:
    PublicKey fPublic;
    std::array<uint8, 64> fSecret{};
};
