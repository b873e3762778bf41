/*
 * Parses, reads and writes Ed25519 public keys in the two-line key file format and turns key
 * numbers into key IDs. Parse skips blank lines and lines starting with "untrusted comment:" and
 * decodes the first other line. ReadFile limits the file to 64 KiB, reads it whole and hands the
 * text to Parse. Base64 and FileText write the same layout back.
 */
#include "PublicKey.h"

#include "Base64.h"
#include "File.h"

#include <cstring>
#include <vector>

namespace
{

constexpr size_t kMaxKeyFile = 64 * 1024;

// Trailing carriage returns, blanks and tabs are removed; at the start only blanks and tabs are.
std::string Trim(const std::string& line)
{
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == ' ' || line[end - 1] == '\t'))
        end--;
    size_t start = 0;
    while (start < end && (line[start] == ' ' || line[start] == '\t'))
        start++;
    return line.substr(start, end - start);
}

} // namespace

PublicKey::PublicKey(const KeyNumber& number, const KeyBytes& key)
    : fNumber(number),
      fKey(key)
{
}

status_t PublicKey::Parse(const std::string& text, PublicKey* key, std::string* problem)
{
    // The key is the first line that is not a comment.
    std::string line;
    size_t start = 0;
    // Using <= means a last line without a line break, or an empty text, is still looked at once.
    // If no key line is found, line ends empty.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.rfind("untrusted comment:", 0) != 0)
            break;
        line.clear();
    }
    std::vector<uint8> bytes;
    // 42 bytes: two algorithm bytes, the 8-byte key number and the 32-byte key.
    if (line.empty() || !Base64Decode(line, &bytes) || bytes.size() != 2 + 8 + 32) {
        *problem = "not a public key file (a comment line, then the key in base64)";
        return B_BAD_DATA;
    }
    if (bytes[0] != 'E' || bytes[1] != 'd') {
        *problem = "not an Ed25519 public key";
        return B_BAD_DATA;
    }
    std::memcpy(key->fNumber.data(), bytes.data() + 2, 8);
    std::memcpy(key->fKey.data(), bytes.data() + 10, 32);
    return B_OK;
}

status_t PublicKey::ReadFile(const std::string& path, PublicKey* key, std::string* problem)
{
    BFile file(path.c_str(), B_READ_ONLY);
    off_t size = 0;
    status_t status = file.InitCheck();
    if (status == B_OK)
        status = file.GetSize(&size);
    if (status != B_OK) {
        *problem = "cannot read the key file: " + std::string(StatusText(status));
        return status;
    }
    // A negative size is refused as well as a large one.
    if (size < 0 || size_t(size) > kMaxKeyFile) {
        *problem = "not a public key file (too large)";
        return B_BAD_DATA;
    }
    std::string text(size_t(size), '\0');
    if (file.ReadAt(0, text.data(), text.size()) != ssize_t(text.size())) {
        *problem = "cannot read the key file";
        return B_IO_ERROR;
    }
    return Parse(text, key, problem);
}

std::string PublicKey::IdOf(const KeyNumber& number)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Bytes are taken from last to first, so the number 01 00 00 00 00 00 00 AB gives
    // "AB00000000000001".
    for (size_t i = number.size(); i-- > 0;) {
        text += kDigits[number[i] >> 4];
        text += kDigits[number[i] & 15];
    }
    return text;
}

std::string PublicKey::Id() const
{
    return IdOf(fNumber);
}

std::string PublicKey::Base64() const
{
    uint8 bytes[2 + 8 + 32] = {'E', 'd'};
    std::memcpy(bytes + 2, fNumber.data(), 8);
    std::memcpy(bytes + 10, fKey.data(), 32);
    return Base64Encode(bytes, sizeof(bytes));
}

std::string PublicKey::FileText() const
{
    return "untrusted comment: minisign public key " + Id() + "\n" + Base64() + "\n";
}
