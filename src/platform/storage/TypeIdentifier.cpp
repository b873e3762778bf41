/*
 * Decides a MIME type for a file system entry and stores it on the node. Identify classifies by
 * the entry's own facts: folder, link, or another non-regular entry. For a regular file it reads
 * up to kSniffLength bytes and passes them to Sniff. Sniff tries, in order, the ELF header, the
 * kSignatures table, a UTF-8 text check, then script, HTML and XML prefixes. SetTypes walks a tree
 * and runs SetOne on each entry; SetOne keeps an existing type unless forced, and otherwise calls
 * Identify and writes the result.
 */
#include "TypeIdentifier.h"

#include "NodeInfo.h"
#include "Path.h"
#include "SystemCalls.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace
{

// One magic-byte pattern, compared to the content starting at offset.
struct Signature {
    size_t offset;
    std::string_view bytes;
    const char* type;
};

using namespace std::string_view_literals;

// Checked in order; the first match wins.
const Signature kSignatures[] = {
    {0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
    {0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    {0, "GIF87a"sv, "image/gif"},
    {0, "GIF89a"sv, "image/gif"},
    {0, "PK\x03\x04"sv, "application/zip"},
    {0, "PK\x05\x06"sv, "application/zip"},
    {0, "\x1F\x8B"sv, "application/x-gzip"},
    {0, "BZh"sv, "application/x-bzip2"},
    {0,
     "\xFD"
     "7zXZ\x00"sv,
     "application/x-xz"},
    {0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    {257, "ustar"sv, "application/x-tar"},
    {0, "%PDF-"sv, "application/pdf"},
    {0, "%!PS"sv, "application/postscript"},
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // Compares bytes as unsigned values so that bytes above 0x7F reach tolower within its valid
    // range.
    for (size_t i = 0; i < prefix.size(); i++)
        if (tolower(uint8(text[i])) != tolower(uint8(prefix[i])))
            return false;
    return true;
}

// Text: valid UTF-8 (a sequence cut by the sniff window is allowed) without control
// characters other than tab, line feed, form feed, carriage return and escape.
bool LooksLikeText(const uint8* data, size_t size, bool cut)
{
    size_t i = 0;
    while (i < size) {
        uint8 c = data[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != 0x1B)
                return false;
            if (c == 0x7F)
                return false;
            i++;
            continue;
        }
        // The lead byte sets the sequence length; for example 0xC3 masks to 0xC0, giving 2. A
        // stray continuation byte (10xxxxxx) matches no pattern and gets 0.
        size_t length = (c & 0xE0) == 0xC0   ? 2
                        : (c & 0xF0) == 0xE0 ? 3
                        : (c & 0xF8) == 0xF0 ? 4
                                             : 0;
        // Rejects lead bytes that UTF-8 never uses: the overlong 0xC0 and 0xC1, and leads above
        // 0xF4, which would pass U+10FFFF.
        if (length == 0 || c == 0xC0 || c == 0xC1 || c > 0xF4)
            return false;
        for (size_t k = 1; k < length; k++) {
            // A sequence that runs past the data counts as text only when cut says the window may
            // have split it. For example, a 512-byte read ending in 0xE2 passes, but a 100-byte
            // file ending the same way fails.
            if (i + k >= size)
                return cut;
            if ((data[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

std::string ScriptType(std::string_view text)
{
    size_t end = text.find('\n');
    // The caller only passes text that starts with "#!", so any '\n' is at index 2 or later and
    // end - 2 never underflows.
    std::string_view line =
        text.substr(2, end == std::string_view::npos ? text.size() - 2 : end - 2);
    // "#!/bin/sh -e", "#! /usr/bin/env bash"
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    if (words.empty())
        return "text/plain";
    // rfind gives npos when the word has no slash, and npos + 1 wraps to 0, so the whole word is
    // kept. For "#! /usr/bin/env bash" this gives "env", and the next line switches to "bash".
    std::string interpreter = words[0].substr(words[0].rfind('/') + 1);
    if (interpreter == "env" && words.size() > 1)
        interpreter = words[1];
    for (const char* shell : {"sh", "bash", "dash", "ksh", "zsh", "ash", "mksh"})
        if (interpreter == shell)
            return "text/x-shellscript";
    return "text/x-source-code";
}

bool IsElfProgram(const uint8* data, size_t size)
{
    // 18 bytes are needed to read the two type bytes at offsets 16 and 17.
    if (size < 18 || memcmp(data,
                            "\x7F"
                            "ELF",
                            4) != 0)
        return false;
    // e_type at offset 16, in the byte order named at offset 5 (1 little, 2 big).
    uint16 type =
        data[5] == 2 ? uint16(data[16] << 8 | data[17]) : uint16(data[17] << 8 | data[16]);
    return type == 2 /* ET_EXEC */ || type == 3 /* ET_DYN */;
}

} // namespace

std::string TypeIdentifier::Sniff(const void* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return kUnknownType;
    const uint8* data = static_cast<const uint8*>(bytes);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The ELF check runs before the table, so ELF files never reach the generic signatures.
    if (IsElfProgram(data, size))
        return kExecutableType;
    for (const auto& signature : kSignatures) {
        // The size check keeps substr in range for the tar pattern at offset 257, which shorter
        // content cannot match.
        if (size >= signature.offset + signature.bytes.size() &&
            text.substr(signature.offset, signature.bytes.size()) == signature.bytes)
            return signature.type;
    }
    size_t start = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        start = 3; // a byte-order mark
    // The text check starts after a byte-order mark. A read that filled the whole window may have
    // cut the last character, so size >= kSniffLength allows a trailing partial sequence.
    if (!LooksLikeText(data + start, size - start, size >= kSniffLength))
        return kUnknownType;
    // A shebang counts only at byte 0, and its line is parsed from the original text.
    if (text.substr(0, 2) == "#!")
        return ScriptType(text);
    std::string_view body = text.substr(start);
    // Leading whitespace is skipped so that markup after blank lines is still recognized.
    while (!body.empty() && isspace(uint8(body[0])))
        body.remove_prefix(1);
    if (StartsWithNoCase(body, "<!DOCTYPE html") || StartsWithNoCase(body, "<html") ||
        StartsWithNoCase(body, "<head"))
        return "text/html";
    if (StartsWithNoCase(body, "<?xml"))
        return "text/xml";
    return "text/plain";
}

status_t TypeIdentifier::Identify(const char* path, std::string* type)
{
    if (path == nullptr || type == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = SystemCalls::GetLinkStat(path, &st);
    if (status != B_OK)
        return status;
    if (S_ISDIR(st.st_mode)) {
        *type = kDirectoryType;
        return B_OK;
    }
    if (S_ISLNK(st.st_mode)) {
        *type = kSymLinkType;
        return B_OK;
    }
    if (!S_ISREG(st.st_mode)) {
        *type = kUnknownType;
        return B_OK;
    }
    // Identifying a file must not change it: its access time (which an installation has
    // just stamped) is kept where the caller may ask for that (owner or privileged).
    int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    FileDescriptor file;
    // O_NOATIME is refused to callers who neither own the file nor are privileged. The plain open
    // is the retry, and it may update the access time.
    status = SystemCalls::Open(path, flags | O_NOATIME, &file);
    if (status == B_PERMISSION_DENIED)
        status = SystemCalls::Open(path, flags, &file);
    if (status != B_OK)
        return status;
    uint8 buffer[kSniffLength];
    size_t done = 0;
    // A file shorter than the buffer leaves done below kSniffLength, and Sniff sees only those
    // bytes; an empty file gives kUnknownType.
    status = SystemCalls::ReadFull(file.Get(), buffer, sizeof(buffer), &done);
    if (status != B_OK)
        return status;
    file.Close();
    *type = Sniff(buffer, done);
    return B_OK;
}

namespace
{

status_t SetOne(const std::string& path, bool force)
{
    BNode node(path.c_str());
    if (node.InitCheck() != B_OK)
        return node.InitCheck();
    BNodeInfo info(&node);
    if (!force) {
        char existing[B_MIME_TYPE_LENGTH];
        // An empty stored type counts as none, so the entry is identified.
        if (info.GetType(existing) == B_OK && existing[0] != '\0')
            return B_OK;
    }
    std::string type;
    status_t status = TypeIdentifier::Identify(path.c_str(), &type);
    if (status != B_OK)
        return status;
    return info.SetType(type.c_str());
}

} // namespace

status_t TypeIdentifier::SetTypes(const char* path, bool force)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string root = BPath::Normalize(path);
    struct stat st;
    // A missing root fails at once; errors below it are collected instead.
    status_t first = SystemCalls::GetLinkStat(root.c_str(), &st);
    if (first != B_OK)
        return first;
    // Walked with an explicit stack: a deep tree cannot exhaust the thread's stack.
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        std::string current = std::move(pending.back());
        pending.pop_back();
        status_t status = SetOne(current, force);
        if (status != B_OK && first == B_OK)
            first = status;
        // lstat runs again after SetOne so that links and non-folders are never entered.
        if (SystemCalls::GetLinkStat(current.c_str(), &st) != B_OK || !S_ISDIR(st.st_mode))
            continue;
        std::vector<std::string> names;
        status = SystemCalls::ListFolder(current.c_str(), &names);
        if (status != B_OK) {
            if (first == B_OK)
                first = status;
            continue;
        }
        // The "/" case avoids "//name". Children are popped last-pushed first, so siblings are
        // handled in reverse listing order.
        for (const std::string& name : names)
            pending.push_back(current == "/" ? "/" + name : current + "/" + name);
    }
    return first;
}
