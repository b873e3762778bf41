/*
 * Each public call formats its printf-style arguments into a string, then shows a modal BAlert of
 * the matching type and waits in Go(). Formatting tries a 512-byte stack buffer first and
 * allocates only when the text is longer.
 */
#include "LibAlert.h"

#include "Alert.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

// Formats the whole text, however long; the buffer grows to fit.
std::string Format(const char* format, va_list args)
{
    if (format == nullptr)
        return std::string();
    char buffer[512];
    va_list copy;
    // The first pass consumes its va_list, so it works on a copy and the second vsnprintf below
    // can still use args.
    va_copy(copy, args);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    if (static_cast<size_t>(length) < sizeof(buffer))
        return std::string(buffer, length);
    // For example, a 600-character text gives length 600. The string is made 601 long so vsnprintf
    // has room for its terminator, then it is resized back to 600.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(length);
    return text;
}

void Show(alert_type type, const std::string& text)
{
    BAlert alert("", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, type);
    alert.SetShortcut(0, 'O');
    alert.Go();
}

} // namespace

void LibError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    Show(B_STOP_ALERT, text);
}

void LibWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    Show(B_WARNING_ALERT, text);
}

void LibInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    Show(B_INFO_ALERT, text);
}
