/*
 * Builds, writes and reads the line-based text manifest that lists a SHA-256 digest for each
 * resource of an installer, leaving out the manifest's and signature's own resources. Compute
 * lists the resources with Listed and hashes each one with Digest. Text serialises the result, and
 * Parse reads it back with strict checks on every record. Escaped and Unescaped make product,
 * version and resource names survive the one-record-a-line format. ReadNumber and ParseResource
 * turn each resource line back into an Entry.
 */
#include "DigestManifest.h"

#include "BackgroundSha256.h"
#include "Configuration.h"
#include "Resources.h"

#include <cinttypes>
#include <cstdio>
#include <set>
#include <utility>

namespace
{

constexpr const char* kHeader = "velquor-digests 1";
// Digest reads a resource in pieces of at most 1 MiB, so memory stays bounded for any resource
// size.
constexpr size_t kDigestChunk = 1024 * 1024;
// Parse refuses manifests with more resource records than this, which bounds what a hostile or
// damaged text can make it allocate.
constexpr size_t kMaxEntries = 100000;

std::string Escaped(const std::string& value)
{
    std::string text;
    // A backslash is doubled and a line feed becomes backslash-n, so a name "a\b" is written
    // "a\\b" and no value can break a line.
    for (char c : value) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

bool Unescaped(const std::string& text, std::string* value)
{
    value->clear();
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\\') {
            *value += text[i];
            continue;
        }
        // A trailing lone backslash, or a backslash followed by anything but a backslash or "n",
        // makes the text invalid rather than being kept literally.
        if (++i >= text.size())
            return false;
        if (text[i] == '\\')
            *value += '\\';
        else if (text[i] == 'n')
            *value += '\n';
        else
            return false;
    }
    return true;
}

// A decimal number of at most 20 digits without sign or leading blanks.
bool ReadNumber(const std::string& text, uint64 limit, uint64* value)
{
    // Leading zeros are refused so that each number has exactly one spelling; only "0" itself may
    // start with a zero.
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0'))
        return false;
    uint64 result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64 digit = uint64(c - '0');
        // This overflow test is done before the multiply. With limit 2147483647 and text
        // "2147483648", the last step has result 214748364 and digit 8, and (limit-8)/10 is
        // 214748363, so the number is refused.
        if (result > (limit - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

} // namespace

bool DigestManifest::IsOwnResource(type_code type, int32 id)
{
    return type == config::kArchiveResourceType &&
           (id == config::kDigestsResourceId || id == config::kSignatureResourceId);
}

status_t DigestManifest::Digest(const BResources& resources, type_code type, int32 id, uint64 size,
                                Sha256::Digest* digest, const std::function<void()>& check)
{
    // Reading goes on while the last piece is hashed.
    BackgroundSha256 hash;
    // The buffer is sized to the resource when that is smaller than a chunk. A size of 0 gives an
    // empty buffer, the loop never runs, and the digest is that of no bytes.
    std::vector<uint8> buffer(size_t(std::min<uint64>(size, kDigestChunk)));
    for (uint64 offset = 0; offset < size;) {
        // check runs before every piece, including the first, so a stop request is seen even
        // before any reading.
        if (check)
            check();
        const size_t count = size_t(std::min<uint64>(size - offset, buffer.size()));
        const ssize_t read = resources.ReadResource(type, id, buffer.data(), off_t(offset), count);
        if (read < 0)
            return status_t(read);
        // A read of nothing before size bytes arrived means the resource is shorter than its
        // recorded size; without this test the loop would never end.
        if (read == 0)
            return B_IO_ERROR;
        hash.Update(buffer.data(), size_t(read));
        offset += uint64(read);
    }
    *digest = hash.Final();
    return B_OK;
}

status_t DigestManifest::Compute(const BResources& resources, const std::string& product,
                                 const std::string& version, DigestManifest* manifest,
                                 std::string* problem)
{
    manifest->fProduct = product;
    manifest->fVersion = version;
    // The entries come from Listed in the file's order, so the manifest's record order follows the
    // resources.
    manifest->fEntries = Listed(resources);
    for (Entry& entry : manifest->fEntries) {
        status_t status = Digest(resources, entry.type, entry.id, entry.size, &entry.digest);
        // The first unreadable resource ends the computation, and the manifest is left partly
        // filled.
        if (status != B_OK) {
            *problem =
                "cannot read resource " + std::to_string(entry.id) + " \"" + entry.name + "\"";
            return status;
        }
    }
    return B_OK;
}

std::vector<DigestManifest::Entry> DigestManifest::Listed(const BResources& resources)
{
    std::vector<Entry> entries;
    type_code type = 0;
    int32 id = 0;
    const char* name = nullptr;
    size_t size = 0;
    // GetResourceInfo by index returns false past the last resource, which ends the walk.
    for (int32 index = 0; resources.GetResourceInfo(index, &type, &id, &name, &size); index++) {
        if (IsOwnResource(type, id))
            continue;
        Entry entry;
        entry.type = type;
        entry.id = id;
        entry.size = size;
        // A resource without a name gets an empty one, which Text writes as nothing after the
        // digest.
        entry.name = name != nullptr ? name : "";
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string DigestManifest::Text() const
{
    std::string text = std::string(kHeader) + "\n";
    text += "product " + Escaped(fProduct) + "\n";
    text += "version " + Escaped(fVersion) + "\n";
    // The signer line is written only for signed manifests. It is not escaped, and Parse takes it
    // as the rest of the line.
    if (!fSigner.empty())
        text += "signer " + fSigner + "\n";
    for (const Entry& entry : fEntries) {
        // The longest head is "resource " (9) plus 8 hex digits, an 11-character id, a 20-digit
        // size and three blanks: 51 characters, within the 64 bytes.
        char head[64];
        snprintf(head, sizeof(head), "resource %08" PRIx32 " %" PRId32 " %" PRIu64 " ",
                 uint32(entry.type), entry.id, entry.size);
        text += head + Sha256::Hex(entry.digest) + " " + Escaped(entry.name) + "\n";
    }
    return text;
}

namespace
{

// Reads a resource record into entry; null, or why the record is not one.
const char* ParseResource(const std::string& line, DigestManifest::Entry* out)
{
    // resource TYPE ID SIZE DIGEST NAME: four fields separated by one blank, then the
    // name (which may hold blanks).
    std::string fields[4];
    // 9 is the length of "resource ", which Parse has already matched at the start of the line.
    size_t at = 9;
    for (std::string& field : fields) {
        // Each field must end in a blank. An empty field, from two blanks in a row, is kept and
        // refused by the checks below.
        const size_t blank = line.find(' ', at);
        if (blank == std::string::npos)
            return "a resource record needs five fields";
        field = line.substr(at, blank - at);
        at = blank + 1;
    }
    DigestManifest::Entry& entry = *out;
    uint64 number = 0;
    // Exactly 8 lowercase hex digits, matching what Text writes with %08x, so stoul cannot fail or
    // overflow here.
    if (fields[0].size() != 8 ||
        fields[0].find_first_not_of("0123456789abcdef") != std::string::npos)
        return "bad type";
    entry.type = type_code(std::stoul(fields[0], nullptr, 16));
    bool negative = !fields[1].empty() && fields[1][0] == '-';
    // A leading minus allows one more than INT32_MAX, so "-2147483648" reads as 2147483648 and
    // becomes INT32_MIN.
    if (!ReadNumber(negative ? fields[1].substr(1) : fields[1],
                    negative ? uint64(INT32_MAX) + 1 : uint64(INT32_MAX), &number))
        return "bad id";
    entry.id = negative ? int32(-int64(number)) : int32(number);
    if (!ReadNumber(fields[2], UINT64_MAX, &entry.size))
        return "bad size";
    if (!Sha256::FromHex(fields[3], &entry.digest))
        return "bad digest";
    // The name is everything after the fourth blank, so it may contain blanks of its own.
    if (!Unescaped(line.substr(at), &entry.name))
        return "bad escape";
    return nullptr;
}

} // namespace

status_t DigestManifest::Parse(const std::string& text, DigestManifest* manifest,
                               std::string* problem)
{
    *manifest = DigestManifest();
    std::set<std::pair<type_code, int32>> seen;
    size_t start = 0;
    int lineNumber = 0;
    auto fail = [&](const char* why) {
        *problem = "digest manifest line " + std::to_string(lineNumber) + ": " + why;
        return B_BAD_DATA;
    };
    bool haveProduct = false;
    bool haveVersion = false;
    while (start < text.size()) {
        lineNumber++;
        const size_t end = text.find('\n', start);
        // Every line, the last included, must end in a line feed; a text cut off mid-line is
        // refused.
        if (end == std::string::npos)
            return fail("no line end");
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (lineNumber == 1) {
            if (line != kHeader)
                return fail("not a digest manifest of a known version");
            continue;
        }
        // Only the first product line is taken. A second one falls through to the resource test
        // and is refused as an unknown record; version and signer behave the same way.
        if (line.rfind("product ", 0) == 0 && !haveProduct) {
            haveProduct = true;
            if (!Unescaped(line.substr(8), &manifest->fProduct))
                return fail("bad escape");
            continue;
        }
        if (line.rfind("version ", 0) == 0 && !haveVersion) {
            haveVersion = true;
            if (!Unescaped(line.substr(8), &manifest->fVersion))
                return fail("bad escape");
            continue;
        }
        // An empty signer value ("signer " with nothing after it) is not taken and so is refused
        // as an unknown record.
        if (line.rfind("signer ", 0) == 0 && manifest->fSigner.empty() && line.size() > 7) {
            manifest->fSigner = line.substr(7);
            continue;
        }
        if (line.rfind("resource ", 0) != 0)
            return fail("unknown record");
        Entry entry;
        if (const char* why = ParseResource(line, &entry))
            return fail(why);
        // A record for the manifest's own or signature resource is refused like a duplicate, so
        // neither can be listed as covered data.
        if (IsOwnResource(entry.type, entry.id) || !seen.insert({entry.type, entry.id}).second)
            return fail("a resource listed twice");
        if (manifest->fEntries.size() >= kMaxEntries)
            return fail("too many resources");
        manifest->fEntries.push_back(std::move(entry));
    }
    // An empty text never enters the loop, which leaves lineNumber at 0.
    if (lineNumber == 0)
        return fail("empty");
    if (!haveProduct || !haveVersion)
        return fail("no product or version");
    return B_OK;
}

const DigestManifest::Entry* DigestManifest::Find(type_code type, int32 id) const
{
    // A linear search; Parse guarantees at most one entry per type and id, but entries added
    // through AddEntry are not checked.
    for (const Entry& entry : fEntries) {
        if (entry.type == type && entry.id == id)
            return &entry;
    }
    return nullptr;
}
