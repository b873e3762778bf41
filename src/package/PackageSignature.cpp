/*
 * Reads, writes, creates and verifies detached signatures in the four-line text format, and builds
 * and reads the package comment that names product, version and publisher. Parse splits the text
 * into lines and decodes the two base64 lines into fixed-size arrays. Create signs through a
 * SecretKey, and Text writes the same layout. Verify checks the signature over the data, or over
 * its BLAKE2b digest, and then the global signature over the first signature followed by the
 * trusted comment. Quoted and ReadQuoted escape values so that they read back as written, except
 * that line breaks become blanks.
 */
#include "PackageSignature.h"

#include "Base64.h"
#include "SecretKey.h"

#include <cstring>
#include <sodium.h>
#include <vector>

namespace
{

constexpr const char* kUntrusted = "untrusted comment: ";
constexpr const char* kTrusted = "trusted comment: ";
constexpr const char* kPackageWord = "velquor-package";
// Parse refuses any trusted comment longer than this.
constexpr size_t kMaxComment = 8192;

// Keeps a value from splitting a line of the four-line format.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

// For example, a"b\c becomes "a\"b\\c".
std::string Quoted(const std::string& value)
{
    std::string text = "\"";
    for (char c : OneLine(value)) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

// Reads a quoted value at position; false when none is there.
bool ReadQuoted(const std::string& text, size_t* position, std::string* value)
{
    size_t at = *position;
    if (at >= text.size() || text[at] != '"')
        return false;
    value->clear();
    // *position moves past the closing quote only on success; on failure it is left where it was.
    for (at++; at < text.size(); at++) {
        if (text[at] == '\\') {
            // Only the two characters that are written escaped may follow.
            if (at + 1 >= text.size() || (text[at + 1] != '"' && text[at + 1] != '\\'))
                return false;
            *value += text[++at];
        } else if (text[at] == '\n' || text[at] == '\r') {
            return false;
        } else if (text[at] == '"') {
            *position = at + 1;
            return true;
        } else {
            *value += text[at];
        }
    }
    // Reaching the end of the text without a closing quote fails.
    return false;
}

void Blake2b512(const uint8* data, size_t size, uint8* digest)
{
    // With the library's maximum output size and no key, this is the 64-byte BLAKE2b digest.
    crypto_generichash(digest, crypto_generichash_BYTES_MAX, data, size, nullptr, 0);
}

} // namespace

status_t PackageSignature::Parse(const std::string& text, PackageSignature* signature,
                                 std::string* problem)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Lines are split on '\n' with a trailing '\r' removed, so CRLF text reads the same. At most
    // five lines are taken and only the first four are used.
    while (start < text.size() && lines.size() < 5) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    // A text ending in "\n" after its fourth line yields exactly four lines, because the loop
    // stops once start reaches the size.
    if (lines.size() < 4 || lines[0].rfind(kUntrusted, 0) != 0 ||
        lines[2].rfind(kTrusted, 0) != 0) {
        *problem = "the signature is incomplete (four lines expected)";
        return B_BAD_DATA;
    }
    std::vector<uint8> bytes;
    // 74 bytes: two algorithm bytes, the 8-byte key number and the 64-byte signature.
    if (!Base64Decode(lines[1], &bytes) || bytes.size() != 2 + 8 + 64) {
        *problem = "the signature line is damaged";
        return B_BAD_DATA;
    }
    // "ED" marks a signature over the BLAKE2b digest and "Ed" one over the data itself; any other
    // pair is refused.
    if (bytes[0] == 'E' && bytes[1] == 'D')
        signature->fPrehashed = true;
    else if (bytes[0] == 'E' && bytes[1] == 'd')
        signature->fPrehashed = false;
    else {
        *problem = "the signature uses an unknown algorithm";
        return B_BAD_DATA;
    }
    std::memcpy(signature->fKeyNumber.data(), bytes.data() + 2, 8);
    std::memcpy(signature->fSignature.data(), bytes.data() + 10, 64);
    // Both comments are kept without their prefixes. The untrusted one is covered by neither
    // signature.
    signature->fUntrustedComment = lines[0].substr(std::strlen(kUntrusted));
    signature->fTrustedComment = lines[2].substr(std::strlen(kTrusted));
    if (signature->fTrustedComment.size() > kMaxComment) {
        *problem = "the trusted comment is too long";
        return B_BAD_DATA;
    }
    if (!Base64Decode(lines[3], &bytes) || bytes.size() != 64) {
        *problem = "the trusted comment's signature is damaged";
        return B_BAD_DATA;
    }
    std::memcpy(signature->fGlobalSignature.data(), bytes.data(), 64);
    return B_OK;
}

PackageSignature PackageSignature::Create(const SecretKey& key, const uint8* data, size_t size,
                                          const std::string& trustedComment)
{
    PackageSignature signature;
    // Create always writes the prehashed form.
    signature.fPrehashed = true;
    signature.fKeyNumber = key.Public().Number();
    uint8 digest[crypto_generichash_BYTES_MAX];
    Blake2b512(data, size, digest);
    signature.fSignature = key.Sign(digest, sizeof(digest));
    signature.fUntrustedComment = "signature from velquor-build secret key " + key.Public().Id();
    signature.fTrustedComment = OneLine(trustedComment);
    // The global input is the 64 signature bytes followed by the trusted comment bytes, rebuilt
    // byte for byte the same way in Verify.
    std::vector<uint8> global(signature.fSignature.begin(), signature.fSignature.end());
    global.insert(global.end(), signature.fTrustedComment.begin(),
                  signature.fTrustedComment.end());
    signature.fGlobalSignature = key.Sign(global.data(), global.size());
    return signature;
}

std::string PackageSignature::Text() const
{
    // The bytes after the two initialized ones start as zero and are overwritten below.
    uint8 bytes[2 + 8 + 64] = {'E', uint8(fPrehashed ? 'D' : 'd')};
    std::memcpy(bytes + 2, fKeyNumber.data(), 8);
    std::memcpy(bytes + 10, fSignature.data(), 64);
    return std::string(kUntrusted) + fUntrustedComment + "\n" +
           Base64Encode(bytes, sizeof(bytes)) + "\n" + kTrusted + fTrustedComment + "\n" +
           Base64Encode(fGlobalSignature.data(), fGlobalSignature.size()) + "\n";
}

status_t PackageSignature::Verify(const PublicKey& key, const uint8* data, size_t size) const
{
    if (sodium_init() < 0)
        return B_ERROR;
    // The key number is compared before any cryptography. A key with the right number but other
    // key bytes fails below with B_NOT_ALLOWED.
    if (key.Number() != fKeyNumber)
        return B_MISMATCHED_VALUES;
    int result = 0;
    if (fPrehashed) {
        uint8 digest[crypto_generichash_BYTES_MAX];
        Blake2b512(data, size, digest);
        result = crypto_sign_verify_detached(fSignature.data(), digest, sizeof(digest),
                                             key.Bytes().data());
    } else {
        result = crypto_sign_verify_detached(fSignature.data(), data, size, key.Bytes().data());
    }
    if (result != 0)
        return B_NOT_ALLOWED;
    // This second check is what ties the trusted comment to the signature; changing the comment
    // alone fails here.
    std::vector<uint8> global(fSignature.begin(), fSignature.end());
    global.insert(global.end(), fTrustedComment.begin(), fTrustedComment.end());
    if (crypto_sign_verify_detached(fGlobalSignature.data(), global.data(), global.size(),
                                    key.Bytes().data()) != 0)
        return B_NOT_ALLOWED;
    return B_OK;
}

std::string PackageSignature::PackageComment(const Names& names)
{
    // Values are always quoted, so a product named x, version 2 and publisher A"B give
    // kPackageWord, then product "x" version "2" publisher "A\"B".
    return std::string(kPackageWord) + " product " + Quoted(names.product) + " version " +
           Quoted(names.version) + " publisher " + Quoted(names.publisher);
}

bool PackageSignature::ParsePackageComment(const std::string& comment, Names* names)
{
    // The separators must be exactly one space wide, and the comment must end right after the
    // publisher's closing quote. On failure names may already be partly filled.
    const std::string head = std::string(kPackageWord) + " product ";
    if (comment.rfind(head, 0) != 0)
        return false;
    size_t at = head.size();
    if (!ReadQuoted(comment, &at, &names->product))
        return false;
    // After a successful ReadQuoted, at is at most the size, so compare does not throw; a shorter
    // remainder simply does not match.
    if (comment.compare(at, 9, " version ") != 0)
        return false;
    at += 9;
    if (!ReadQuoted(comment, &at, &names->version))
        return false;
    if (comment.compare(at, 11, " publisher ") != 0)
        return false;
    at += 11;
    return ReadQuoted(comment, &at, &names->publisher) && at == comment.size();
}
