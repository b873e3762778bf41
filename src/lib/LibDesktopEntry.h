// LibDesktopEntry: a freedesktop.org desktop entry ("[Desktop Entry]" group of key=value
// lines), as menus and session autostart read it. Keys keep the order they were set in;
// values are escaped as the Desktop Entry Specification asks, and an Exec line is built
// from an argument vector so that any path survives the desktop's own parsing. A plain
// value; one thread at a time per object.
#pragma once

#include <string>
#include <utility>
#include <vector>

class LibDesktopEntry
{
public:
    // Sets key to value (escaped on output); a key set again keeps its first place.
    void Set(const std::string& key, const std::string& value);
    // Sets Exec to run argv: each argument quoted where the specification asks, every
    // "%" doubled.
    void SetExec(const std::vector<std::string>& argv);
    // The value of key as set (unescaped); empty when not set.
    std::string Get(const std::string& key) const;

    // The whole entry's text, group header first, one line per key.
    std::string Text() const;

    // value escaped for a string value: backslash, newline, tab and carriage return as
    // "\\", "\n", "\t", "\r", and a leading blank as "\s".
    static std::string EscapeValue(const std::string& value);
    // One Exec argument: kept as it is when it holds no reserved character, else in double
    // quotes with '"', '`', '$' and '\' escaped by a backslash; "%" is written "%%".
    static std::string QuoteArgument(const std::string& argument);
    // path as a file URI ("file:///..."), bytes other than letters, digits, "/-._~"
    // percent-encoded.
    static std::string FileUri(const std::string& path);
    // Whether text is valid UTF-8 without control characters, as a Name must be.
    static bool IsDisplayable(const std::string& text);

private:
    std::vector<std::pair<std::string, std::string>> fFields;
};
