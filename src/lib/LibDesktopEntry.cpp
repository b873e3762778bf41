/*
 * Builds desktop entry text from an ordered list of key-value pairs. Set replaces a value in
 * place, and Text writes the group header, then each pair with its value escaped. SetExec quotes
 * each argument with QuoteArgument and joins them with single spaces. FileUri and IsDisplayable
 * are standalone helpers for paths and display text.
 */
#include "LibDesktopEntry.h"

#include <cstdint>
#include <cstring>

namespace
{

constexpr const char* kGroup = "[Desktop Entry]";
constexpr const char* kExecKey = "Exec";
// Characters that make an Exec argument need quotes.
constexpr const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";

} // namespace

void LibDesktopEntry::Set(const std::string& key, const std::string& value)
{
    // A linear search; because Set replaces in place, a key never appears twice.
    for (auto& field : fFields) {
        if (field.first == key) {
            field.second = value;
            return;
        }
    }
    fFields.emplace_back(key, value);
}

void LibDesktopEntry::SetExec(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& argument : argv) {
        if (!line.empty())
            line += ' ';
        line += QuoteArgument(argument);
    }
    Set(kExecKey, line);
}

std::string LibDesktopEntry::Get(const std::string& key) const
{
    for (const auto& field : fFields) {
        if (field.first == key)
            return field.second;
    }
    return std::string();
}

std::string LibDesktopEntry::Text() const
{
    std::string text = std::string(kGroup) + "\n";
    for (const auto& [key, value] : fFields)
        text += key + "=" + EscapeValue(value) + "\n";
    return text;
}

std::string LibDesktopEntry::EscapeValue(const std::string& value)
{
    std::string escaped;
    for (size_t index = 0; index < value.size(); index++) {
        char c = value[index];
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case ' ':
            // Only a blank at the start is escaped; inner spaces stay, so " a b" becomes "\sa b".
            escaped += index == 0 ? "\\s" : " ";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string LibDesktopEntry::QuoteArgument(const std::string& argument)
{
    std::string body;
    // An empty argument is quoted as "" so that it still counts as an argument.
    bool quote = argument.empty();
    for (char c : argument) {
        // '=' is not in kReserved but also forces quotes. Every character escaped below is in
        // kReserved, so escaped characters only ever appear inside quotes: a$b becomes "a\$b".
        if (std::strchr(kReserved, c) != nullptr || c == '=')
            quote = true;
        // "%" is doubled whether or not the argument is quoted. The backslashes added here are
        // doubled again by EscapeValue when Text writes the Exec value.
        if (c == '%')
            body += "%%";
        else if (c == '"' || c == '`' || c == '$' || c == '\\')
            body += std::string("\\") + c;
        else
            body += c;
    }
    if (!quote)
        return body;
    return "\"" + body + "\"";
}

std::string LibDesktopEntry::FileUri(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Every other byte, including each byte of a multibyte character, becomes %XX in uppercase
        // hex; a space becomes %20.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || std::strchr("/-._~", c) != nullptr) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

bool LibDesktopEntry::IsDisplayable(const std::string& text)
{
    size_t index = 0;
    while (index < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[index]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx is 1, 110xxxxx is 2,
        // 1110xxxx is 3, 11110xxx is 4. A stray continuation byte or any other lead gives 0, which
        // means invalid.
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 0 || index + length > text.size())
            return false;
        // Rejects ASCII control characters and DEL.
        if (length == 1 && (c < 0x20 || c == 0x7F))
            return false;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For "é" (C3 A9), code 0x03 becomes (0x03 << 6) | 0x29 = 0xE9, which is at
        // least 0x80 and therefore valid. Empty text is accepted.
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t next = 1; next < length; next++) {
            unsigned char part = static_cast<unsigned char>(text[index + next]);
            if ((part & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (part & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        index += length;
    }
    return true;
}
