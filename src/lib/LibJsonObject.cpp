#include "LibJsonObject.h"

#include <cstdio>

namespace
{

// The length of the valid UTF-8 sequence starting at text[index], or 0.
size_t Utf8Length(const std::string& text, size_t index)
{
    unsigned char lead = static_cast<unsigned char>(text[index]);
    // The lead byte fixes the length: C2..DF means two bytes, E0..EF three and F0..F4 four. C0, C1
    // and F5 upward are rejected at once.
    size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                                                   : 0;
    if (length == 0 || index + length > text.size())
        return 0;
    // The mask keeps the lead's payload bits; for length 3 it is 0xFF >> 4 = 0x0F.
    uint32 code = lead & (0xFF >> (length + 1));
    for (size_t offset = 1; offset < length; offset++) {
        unsigned char next = static_cast<unsigned char>(text[index + offset]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    static const uint32 kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, E0 80 80 decodes to 0, which is below 0x800, and ED A0 80 decodes to 0xD800;
    // both are refused.
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

std::string Escaped(unsigned char byte)
{
    char buffer[8];
    snprintf(buffer, sizeof(buffer), "\\u%04x", unsigned(byte));
    return buffer;
}

} // namespace

std::string LibJsonObject::Quote(const std::string& text)
{
    std::string json = "\"";
    for (size_t index = 0; index < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[index]);
        // A rejected byte is escaped alone and scanning resumes at the next byte, so one bad byte
        // does not swallow the valid text after it.
        if (byte >= 0x80) {
            size_t length = Utf8Length(text, index);
            if (length == 0) {
                json += Escaped(byte);
                index++;
            } else {
                json.append(text, index, length);
                index += length;
            }
            continue;
        }
        switch (byte) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\t':
            json += "\\t";
            break;
        case '\r':
            json += "\\r";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F)
                json += Escaped(byte);
            else
                json += char(byte);
        }
        index++;
    }
    return json + "\"";
}

LibJsonObject& LibJsonObject::Member(const char* key, const std::string& json)
{
    // A comma goes before every member but the first, so the fragment string never ends in a
    // comma.
    if (!fMembers.empty())
        fMembers += ',';
    fMembers += Quote(key) + ':' + json;
    return *this;
}

LibJsonObject& LibJsonObject::Add(const char* key, const std::string& value)
{
    return Member(key, Quote(value));
}

LibJsonObject& LibJsonObject::Add(const char* key, const char* value)
{
    return value == nullptr ? AddNull(key) : Member(key, Quote(value));
}

LibJsonObject& LibJsonObject::Add(const char* key, bool value)
{
    return Member(key, value ? "true" : "false");
}

LibJsonObject& LibJsonObject::Add(const char* key, int64 value)
{
    return Member(key, std::to_string(value));
}

LibJsonObject& LibJsonObject::Add(const char* key, const std::vector<std::string>& values)
{
    std::string json = "[";
    for (size_t index = 0; index < values.size(); index++)
        json += (index == 0 ? "" : ",") + Quote(values[index]);
    return Member(key, json + "]");
}

LibJsonObject& LibJsonObject::Add(const char* key, const LibJsonObject& value)
{
    return Member(key, value.Text());
}

LibJsonObject& LibJsonObject::Add(const char* key, const std::vector<LibJsonObject>& values)
{
    std::string json = "[";
    for (size_t index = 0; index < values.size(); index++)
        json += (index == 0 ? "" : ",") + values[index].Text();
    return Member(key, json + "]");
}

LibJsonObject& LibJsonObject::AddNull(const char* key)
{
    return Member(key, "null");
}

LibJsonObject& LibJsonObject::Merge(const LibJsonObject& other)
{
    // The comma is skipped when either side is empty, so merging an empty object changes nothing.
    if (!fMembers.empty() && !other.fMembers.empty())
        fMembers += ',';
    fMembers += other.fMembers;
    return *this;
}

std::string LibJsonObject::Text() const
{
    return "{" + fMembers + "}";
}
