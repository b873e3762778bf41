/*
 * Implements LibString, an owned NUL-terminated byte buffer with its capacity and a cached length.
 * Mutators rely on Assign, Append, Reserve and SetLength to keep the buffer capacity + 1 bytes
 * long with a terminator at the length. Handing out a writable char* sets the cached length to -1,
 * and Length then rescans for the terminator, so callers may edit the text in place. Character
 * classes and case changes are ASCII only and ignore the process locale. The other methods cut,
 * search, split words, match wildcards, parse numbers and read files on top of this storage.
 */
#include "LibString.h"

#include "Rect.h"
#include "WholeFile.h"

#include <algorithm>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The hook is shared by all strings and swapped atomically, so SetDrawTextHook and DrawItem may
// run on different threads.
std::atomic<LibString::DrawTextHook> sDrawTextHook{nullptr};

// The C library's classes in the C locale, independent of the process's locale.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool IsPunct(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

int32 ClampLength(size_t length)
{
    // Lengths are capped one below INT32_MAX, so capacity + 1 still fits in an int32 and in the
    // allocation.
    return length > size_t(INT32_MAX - 1) ? INT32_MAX - 1 : int32(length);
}

} // namespace

// #pragma mark - storage

void LibString::Reserve(int32 length, bool exact)
{
    // An existing buffer that is large enough is kept. A null buffer is always allocated, even for
    // length 0.
    if (fText && length <= fCapacity)
        return;
    int32 capacity = length;
    if (!exact && fText) {
        // Appends grow geometrically so that building a text one character at a time
        // stays linear.
        int64 doubled = int64(fCapacity) * 2 + 15;
        // Asked for 11 at capacity 10, the buffer grows to 10 * 2 + 15 = 35. Asked for 50, it
        // grows to exactly 50.
        if (doubled > capacity)
            capacity = doubled > INT32_MAX - 1 ? INT32_MAX - 1 : int32(doubled);
    }
    auto buffer = std::make_unique<char[]>(size_t(capacity) + 1);
    // The length is read before the old buffer is dropped, which also settles a pending rescan.
    int32 keep = Length();
    if (keep > 0)
        memcpy(buffer.get(), fText.get(), size_t(keep));
    buffer[keep] = '\0';
    fText = std::move(buffer);
    fCapacity = capacity;
    fLength = keep;
}

void LibString::SetLength(int32 length)
{
    if (!fText)
        return;
    // Precondition: length is at most fCapacity, because the terminator is written at that index.
    fText[length] = '\0';
    fLength = length;
}

void LibString::Append(const char* text, int32 length)
{
    // Appending nothing still makes sure a buffer exists, so String() is not null afterwards.
    if (length <= 0) {
        if (!fText)
            Assign("", 0, 0);
        return;
    }
    int32 old = Length();
    Reserve(old + length, false);
    // memmove is used because text may lie inside this buffer when Reserve kept it in place.
    memmove(fText.get() + old, text, size_t(length));
    SetLength(old + length);
}

void LibString::Assign(const char* text, int32 length, int32 capacity)
{
    // The buffer never holds less than the text. The old buffer is released only after the copy,
    // so text may point into it.
    if (capacity < length)
        capacity = length;
    auto buffer = std::make_unique<char[]>(size_t(capacity) + 1);
    if (length > 0)
        memcpy(buffer.get(), text, size_t(length));
    buffer[length] = '\0';
    fText = std::move(buffer);
    fCapacity = capacity;
    fLength = length;
}

int32 LibString::Length() const
{
    if (!fText)
        return 0;
    if (fLength < 0) {
        // The buffer was handed out writable: find the terminator within the buffer.
        size_t length = strnlen(fText.get(), size_t(fCapacity));
        fText[length] = '\0';
        fLength = int32(length);
    }
    return fLength;
}

// #pragma mark - construction

LibString::LibString()
{
    Assign("", 0, 0);
}

LibString::LibString(const char* text, int capacity)
{
    Copy(text, capacity);
}

LibString::LibString(const int& capacity)
{
    Assign("", 0, capacity > 0 ? capacity : 0);
}

LibString::LibString(const LibString& other)
{
    Assign(other.String(), other.Length(), 0);
}

LibString::LibString(LibString&& other) noexcept
    : fText(std::move(other.fText)), fCapacity(other.fCapacity), fLength(other.fLength)
{
    // The source keeps a null buffer and length 0, so String() on it returns null until it is
    // assigned again.
    other.fCapacity = 0;
    other.fLength = 0;
}

LibString::~LibString() = default;

void LibString::Copy(const char* text, int capacity)
{
    if (capacity < 0)
        capacity = 0;
    // A null text gives an empty string that still reserves the requested capacity.
    if (!text) {
        Assign("", 0, capacity);
        return;
    }
    Assign(text, ClampLength(strlen(text)), capacity);
}

void LibString::Clear()
{
    // Clear leaves no buffer at all, so String() returns null until the next assignment or append.
    fText.reset();
    fCapacity = 0;
    fLength = 0;
}

// #pragma mark - accessors

const char* LibString::String() const
{
    return fText.get();
}

LibString::operator const char*() const
{
    return fText.get();
}

LibString::operator char*() const
{
    // The caller may write through this pointer, so the cached length is dropped and the next
    // Length() rescans.
    fLength = -1;
    return fText.get();
}

void LibString::SetDrawTextHook(DrawTextHook hook)
{
    sDrawTextHook.store(hook);
}

void LibString::DrawItem(BView* view, const BRect& rect)
{
    DrawTextHook hook = sDrawTextHook.load();
    // Nothing is drawn before a hook is set, for a null view, or for a cleared string.
    if (hook && view && fText)
        hook(view, fText.get(), rect.left + 5, rect.bottom - 2);
}

void LibString::PrintToStream() const
{
    fprintf(stderr, "LibString: <%s>\n", fText ? fText.get() : "");
}

// #pragma mark - assignment and appending

LibString& LibString::operator=(const char* text)
{
    // Assigning the string's own buffer does nothing. A pointer into the middle of it also works,
    // because Assign copies before freeing.
    if (text && fText && text == fText.get())
        return *this;
    if (!text)
        Assign("", 0, 0);
    else
        Assign(text, ClampLength(strlen(text)), 0);
    return *this;
}

LibString& LibString::operator=(const LibString& other)
{
    if (this != &other)
        Assign(other.String(), other.Length(), 0);
    return *this;
}

LibString& LibString::operator=(LibString&& other) noexcept
{
    if (this != &other) {
        fText = std::move(other.fText);
        fCapacity = other.fCapacity;
        fLength = other.fLength;
        other.fCapacity = 0;
        other.fLength = 0;
    }
    return *this;
}

LibString& LibString::operator=(const int& number)
{
    char buffer[16];
    // Sixteen bytes hold any int, sign included, in at most 11 characters.
    snprintf(buffer, sizeof(buffer), "%d", number);
    return *this = buffer;
}

LibString& LibString::operator+=(const char* text)
{
    if (!text) {
        Append("", 0);
        return *this;
    }
    // Appending the string to itself: the text is copied before the buffer moves.
    auto address = reinterpret_cast<uintptr_t>(text);
    auto start = reinterpret_cast<uintptr_t>(fText.get());
    // The range runs to start + fCapacity, so a pointer at the terminator or into spare capacity
    // also counts as inside.
    if (fText && address >= start && address <= start + uintptr_t(fCapacity)) {
        LibString copy(text);
        Append(copy.String(), copy.Length());
        return *this;
    }
    Append(text, ClampLength(strlen(text)));
    return *this;
}

LibString& LibString::operator+=(const LibString& other)
{
    if (&other == this) {
        LibString copy(other);
        Append(copy.String(), copy.Length());
        return *this;
    }
    Append(other.String(), other.Length());
    return *this;
}

LibString& LibString::operator+=(const char& character)
{
    char copy = character;
    // A NUL character appends nothing but still makes sure a buffer exists.
    if (copy == '\0') {
        Append("", 0);
        return *this;
    }
    Append(&copy, 1);
    return *this;
}

LibString& LibString::operator+=(const int& number)
{
    char buffer[16];
    snprintf(buffer, sizeof(buffer), "%d", number);
    return *this += buffer;
}

LibString& LibString::operator+(const char* text)
{
    // The + operators append to this string and return it, so a + b changes a.
    return *this += text;
}

LibString& LibString::operator+(const char& character)
{
    return *this += character;
}

LibString& LibString::operator+(const LibString& other)
{
    return *this += other;
}

LibString& LibString::Concat(const char* text)
{
    return *this += text;
}

LibString& LibString::Concat(const char& character)
{
    return *this += character;
}

// #pragma mark - comparison

int LibString::Compare(const char* text, bool ignoreCase) const
{
    const char* mine = fText ? fText.get() : "";
    const char* theirs = text ? text : "";
    for (;; mine++, theirs++) {
        // Bytes compare as signed char, so bytes above 0x7F sort before ASCII. A null on either
        // side reads as the empty text, and ab against abc gives -1.
        auto a = static_cast<signed char>(*mine);
        auto b = static_cast<signed char>(*theirs);
        if (ignoreCase) {
            // Case folding is ASCII only, so abc and ABC compare equal with ignoreCase.
            a = static_cast<signed char>(ToUpper(char(a)));
            b = static_cast<signed char>(ToUpper(char(b)));
        }
        if (a == 0 && b == 0)
            return 0;
        if (a == 0)
            return -1;
        if (b == 0)
            return 1;
        if (a != b)
            return a < b ? -1 : 1;
    }
}

bool LibString::operator==(const char* text) const
{
    return Compare(text) == 0;
}

bool LibString::operator==(const LibString& other) const
{
    return Compare(other.String()) == 0;
}

bool LibString::operator!=(const char* text) const
{
    return Compare(text) != 0;
}

bool LibString::operator!=(const LibString& other) const
{
    return Compare(other.String()) != 0;
}

bool LibString::operator<(const char* text) const
{
    return Compare(text) < 0;
}

bool LibString::operator<(const LibString& other) const
{
    return Compare(other.String()) < 0;
}

bool LibString::operator<=(const char* text) const
{
    return Compare(text) <= 0;
}

bool LibString::operator<=(const LibString& other) const
{
    return Compare(other.String()) <= 0;
}

bool LibString::operator>(const char* text) const
{
    return Compare(text) > 0;
}

bool LibString::operator>(const LibString& other) const
{
    return Compare(other.String()) > 0;
}

bool LibString::operator>=(const char* text) const
{
    return Compare(text) >= 0;
}

bool LibString::operator>=(const LibString& other) const
{
    return Compare(other.String()) >= 0;
}

bool LibString::operator!() const
{
    // True both for an empty text and for a cleared string.
    return Length() == 0;
}

// #pragma mark - formatting

LibString& LibString::Formatted(const char* format, ...)
{
    if (!format) {
        Assign("", 0, 0);
        return *this;
    }
    // Most results fit the 512-byte stack buffer. A longer one, say 600 characters, is formatted
    // again into 601 bytes from the copied argument list, because the first pass used up args.
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    // A formatting error leaves an empty string.
    if (length < 0) {
        Assign("", 0, 0);
    } else if (size_t(length) < sizeof(small)) {
        Assign(small, length, 0);
    } else {
        std::vector<char> large(size_t(length) + 1);
        vsnprintf(large.data(), large.size(), format, again);
        Assign(large.data(), length, 0);
    }
    va_end(again);
    return *this;
}

LibString LibString::Format(const char* format) const
{
    if (!format)
        return LibString();
    // Only a single %s can safely receive the one text argument.
    int conversions = 0;
    // Accepted patterns are any text, %% escapes, and at most one s conversion with flags, width
    // and precision, such as %-10.3s. A %d, a %*s, two %s or a trailing lone % returns an empty
    // string, because only one text argument is passed.
    for (const char* p = format; *p; p++) {
        if (*p != '%')
            continue;
        p++;
        if (*p == '%')
            continue;
        while (*p && strchr("-+ #0", *p))
            p++;
        while (*p >= '0' && *p <= '9')
            p++;
        if (*p == '.') {
            p++;
            while (*p >= '0' && *p <= '9')
                p++;
        }
        if (*p != 's' || ++conversions > 1)
            return LibString();
    }
    const char* text = fText ? fText.get() : "";
    // The first call, with no buffer, measures the result; the second writes it.
    int length = snprintf(nullptr, 0, format, text);
    if (length < 0)
        return LibString();
    std::vector<char> buffer(size_t(length) + 1);
    snprintf(buffer.data(), buffer.size(), format, text);
    return LibString(buffer.data());
}

// #pragma mark - cutting

void LibString::From(const int& index)
{
    int32 length = Length();
    if (!fText)
        return;
    // Keeps the text from index on, terminator included: hello from 2 gives llo. Any index outside
    // the text empties it.
    if (index < 0 || index >= length) {
        SetLength(0);
        return;
    }
    memmove(fText.get(), fText.get() + index, size_t(length - index) + 1);
    fLength = length - index;
}

void LibString::To(const int& index)
{
    int32 length = Length();
    if (!fText)
        return;
    // index is the last byte kept, so hello with 1 gives he. An index of -1 empties the text, and
    // any other index out of range changes nothing.
    if (index == -1)
        SetLength(0);
    else if (index >= 0 && index < length)
        SetLength(index + 1);
}

static int32 LastIndexFromSecond(const char* text, int32 length, char character)
{
    // The first character is never tested; not finding the character gives index 0.
    for (int32 i = length - 1; i >= 1; i--) {
        if (text[i] == character)
            return i;
    }
    return 0;
}

void LibString::FromLast(const char& character, int32 offset)
{
    int32 length = Length();
    if (length == 0)
        return;
    // For a/b/c with a slash and offset 1, the last slash is at 3, so c is kept from 4. With no
    // slash found, the start equals the offset.
    int64 start = int64(LastIndexFromSecond(fText.get(), length, character)) + offset;
    if (start < 0 || start >= length) {
        SetLength(0);
        return;
    }
    From(int(start));
}

void LibString::ToLast(const char& character, int32 offset)
{
    int32 length = Length();
    if (length == 0)
        return;
    // For the same text with offset -1, a/b is kept, up to the byte before the last slash. An end
    // outside the int range leaves the text unchanged.
    int64 end = int64(LastIndexFromSecond(fText.get(), length, character)) + offset;
    if (end < INT32_MIN || end > INT32_MAX)
        return;
    To(int(end));
}

LibString LibString::Extract(const char& open, const char& close, const bool& exclude) const
{
    LibString result;
    int32 length = Length();
    // For x(ab)y with ( and ), the result is ab when excluding and (ab) otherwise. With no opening
    // character in the text, the result is empty.
    enum { kBefore, kInside, kAfter } state = kBefore;
    for (int32 i = 0; i < length; i++) {
        char c = fText[i];
        switch (state) {
        case kBefore:
            if (c == open) {
                state = kInside;
                if (!exclude)
                    result += c;
            }
            break;
        case kInside:
            if (c == close) {
                state = kAfter;
                if (!exclude)
                    result += c;
            } else {
                result += c;
            }
            break;
        case kAfter:
            if (c == close && !exclude)
                result += c;
            break;
        }
    }
    return result;
}

LibString LibString::Extract(const int& first, const int& last) const
{
    int32 length = Length();
    int32 from = first < 0 ? 0 : first;
    // first and last are inclusive and clamped to the text, so hello with 1 and 3 gives ell. A
    // reversed range gives the empty text.
    int32 to = last >= length ? length - 1 : last;
    if (from > to)
        return LibString();
    LibString result(int(to - from + 1));
    result.Append(fText.get() + from, to - from + 1);
    return result;
}

// #pragma mark - whitespace and punctuation

void LibString::StripSpaces(const CharLocation& where)
{
    int32 length = Length();
    if (length == 0)
        return;
    char* text = fText.get();
    switch (where) {
    case kLeading: {
        int32 start = 0;
        while (start < length && IsSpace(text[start]))
            start++;
        if (start > 0) {
            // The terminator moves with the text, so no SetLength is needed.
            memmove(text, text + start, size_t(length - start) + 1);
            fLength = length - start;
        }
        break;
    }
    case kTrailing: {
        int32 end = length;
        while (end > 0 && IsSpace(text[end - 1]))
            end--;
        // A text of whitespace only is left as it is.
        if (end > 0)
            SetLength(end);
        break;
    }
    default: {
        int32 out = 0;
        for (int32 i = 0; i < length; i++) {
            if (!IsSpace(text[i]))
                text[out++] = text[i];
        }
        SetLength(out);
        break;
    }
    }
}

void LibString::StripLeadingSpaces()
{
    StripSpaces(kLeading);
}

void LibString::StripTrailingSpaces()
{
    StripSpaces(kTrailing);
}

void LibString::StripAllSpaces()
{
    StripSpaces(kAll);
}

void LibString::StripPunct()
{
    int32 length = Length();
    if (length == 0)
        return;
    char* text = fText.get();
    int32 out = 0;
    for (int32 i = 0; i < length; i++) {
        // IsPunct counts the underscore, so it is kept explicitly: a_b.c gives a_bc.
        if (!IsPunct(text[i]) || text[i] == '_')
            text[out++] = text[i];
    }
    SetLength(out);
}

// #pragma mark - insertion and search

void LibString::Insert(const int& index, const char* text)
{
    if (!text)
        return;
    int32 length = Length();
    // Text goes after index, so -1 prepends and abc with 0 and X gives aXbc. Any index at or past
    // the end, or below -1, appends.
    if (index >= length || index < -1) {
        *this += text;
        return;
    }
    // text is copied first because it may point into this buffer, which Reserve can replace.
    LibString insert(text);
    int32 added = insert.Length();
    if (added == 0)
        return;
    Reserve(length + added, false);
    char* buffer = fText.get();
    // The tail after index moves right by added bytes, and then the new text fills the gap.
    memmove(buffer + index + 1 + added, buffer + index + 1, size_t(length - index - 1));
    memcpy(buffer + index + 1, insert.String(), size_t(added));
    SetLength(length + added);
}

void LibString::PrePend(const char* text)
{
    Insert(-1, text);
}

int32 LibString::Index(const char* text) const
{
    int32 length = Length();
    const char* wanted = text ? text : "";
    size_t size = strlen(wanted);
    for (int32 i = 0; i < length; i++) {
        // An empty search text is found at 0 in a non-empty string, while an empty string returns
        // -1.
        if (size_t(length - i) >= size && memcmp(fText.get() + i, wanted, size) == 0)
            return i;
    }
    return -1;
}

int32 LibString::Index(const char& character) const
{
    int32 length = Length();
    for (int32 i = 0; i < length; i++) {
        if (fText[i] == character)
            return i;
    }
    return -1;
}

int32 LibString::Index(const LibString& text) const
{
    return Index(text.String());
}

bool LibString::Contain(const char* text) const
{
    return Index(text) >= 0;
}

bool LibString::Contain(const char& character) const
{
    return Index(character) >= 0;
}

// #pragma mark - removal

void LibString::Remove(const int& from, const int& to)
{
    int32 length = Length();
    // Both ends are inclusive, so hello with 1 and 2 gives hlo. A to at or beyond the last byte
    // cuts the text at from.
    if (from < 0 || from > length || to < 0 || to < from)
        return;
    if (to >= length - 1) {
        SetLength(from);
        return;
    }
    memmove(fText.get() + from, fText.get() + to + 1, size_t(length - to - 1));
    SetLength(length - (to - from + 1));
}

void LibString::RemoveChar(const int& index)
{
    if (index >= 0 && index < Length())
        Remove(index, index);
}

void LibString::RemoveRepeatingChar(const char& character)
{
    int32 length = Length();
    if (length == 0)
        return;
    char* text = fText.get();
    int32 out = 0;
    for (int32 i = 0; i < length; i++) {
        // Each run of the character shrinks to one, so a//b///c with a slash gives a/b/c.
        if (text[i] == character && out > 0 && text[out - 1] == character)
            continue;
        text[out++] = text[i];
    }
    SetLength(out);
}

void LibString::ShiftFrom(const int& to, const int& from)
{
    int32 length = Length();
    // Drops the bytes from to up to from - 1 by moving the tail down: abcdef with 1 and 3 gives
    // adef.
    if (to < 0 || from < to || to > length)
        return;
    if (from >= length) {
        SetLength(to);
        return;
    }
    memmove(fText.get() + to, fText.get() + from, size_t(length - from));
    SetLength(length - (from - to));
}

// #pragma mark - case

void LibString::UpperCase(const CharChange& mode)
{
    int32 length = Length();
    char* text = length > 0 ? fText.get() : nullptr;
    if (mode == kWholeString) {
        for (int32 i = 0; i < length; i++)
            text[i] = ToUpper(text[i]);
        return;
    }
    // Outside kWholeString, the first non-space at the start or after whitespace is raised and
    // every other byte is lowered. hELLO big gives Hello Big, or Hello big with kFirstWord.
    bool afterSpace = true;
    bool raised = false;
    for (int32 i = 0; i < length; i++) {
        char c = text[i];
        bool space = IsSpace(c);
        if (!space && afterSpace && (mode != kFirstWord || !raised)) {
            text[i] = ToUpper(c);
            raised = true;
        } else {
            text[i] = ToLower(c);
        }
        afterSpace = space;
    }
}

void LibString::LowerCase()
{
    int32 length = Length();
    for (int32 i = 0; i < length; i++)
        fText[i] = ToLower(fText[i]);
}

void LibString::Replace(const char& from, const char& to)
{
    int32 length = Length();
    if (from == '\0')
        return;
    for (int32 i = 0; i < length; i++) {
        if (fText[i] == from)
            fText[i] = to;
    }
    // Replacing by a NUL shortens the text.
    if (to == '\0')
        fLength = -1;
}

void LibString::Replace(const int& index, const char& character)
{
    if (index < 0 || index >= Length())
        return;
    fText[index] = character;
    // A NUL cuts the text at index.
    if (character == '\0')
        fLength = index;
}

char LibString::operator[](const int& index) const
{
    // An index out of range reads as NUL instead of touching the buffer.
    if (index < 0 || index >= Length())
        return '\0';
    return fText[index];
}

// #pragma mark - words

int32 LibString::Words() const
{
    int32 length = Length();
    int32 count = 0;
    bool inWord = false;
    for (int32 i = 0; i < length; i++) {
        bool space = IsSpace(fText[i]);
        // A word is a run of non-whitespace, counted at the first byte of each run.
        if (!space && !inWord)
            count++;
        inWord = !space;
    }
    return count;
}

bool LibString::Word(const int& number, LibString& word) const
{
    // Words are numbered from 1 and leading whitespace is skipped, so word 2 of a bb c is bb.
    if (number < 1)
        return false;
    int32 length = Length();
    int32 count = 0;
    for (int32 i = 0; i < length;) {
        if (IsSpace(fText[i])) {
            i++;
            continue;
        }
        int32 end = i;
        while (end < length && !IsSpace(fText[end]))
            end++;
        if (++count == number) {
            word = Extract(int(i), int(end - 1));
            return true;
        }
        i = end;
    }
    return false;
}

bool LibString::RemoveWord(const char* word)
{
    if (!word || !*word)
        return false;
    int32 length = Length();
    size_t size = strlen(word);
    for (int32 i = 0; i < length;) {
        if (IsSpace(fText[i])) {
            i++;
            continue;
        }
        int32 end = i;
        while (end < length && !IsSpace(fText[end]))
            end++;
        if (size_t(end - i) == size && memcmp(fText.get() + i, word, size) == 0) {
            // The whitespace byte before the word goes with it, while a first word leaves its
            // following space. From a bb c, removing bb gives a c, and removing a gives a leading
            // space before bb c.
            Remove(i > 0 ? i - 1 : 0, end - 1);
            return true;
        }
        i = end;
    }
    return false;
}

void LibString::RemoveAllWords(const char* word)
{
    // Each success shortens the text, so the loop ends once no whole-word match is left.
    while (RemoveWord(word)) {
    }
}

// #pragma mark - wildcards

bool LibString::IsWildCard(const char* pattern) const
{
    return CompareWildCard(fText ? fText.get() : "", pattern);
}

bool LibString::IsWildCard(const LibString& pattern) const
{
    return IsWildCard(pattern.String());
}

bool LibString::CompareWildCard(const char* text, const char* pattern) const
{
    if (!text)
        text = "";
    if (!pattern)
        pattern = "";
    // Backtracking to the last "*" only: a later "*" can absorb whatever an earlier one
    // would have, so this finds every match in time linear in text times pattern.
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*text) {
        // A run of stars counts as one, and a star at the end of the pattern matches the rest of
        // the text at once.
        if (*pattern == '*') {
            while (*pattern == '*')
                pattern++;
            if (!*pattern)
                return true;
            starPattern = pattern;
            starText = text;
        } else if (*pattern == '?' || *pattern == *text) {
            pattern++;
            text++;
        } else if (starPattern) {
            // On a mismatch, the last star takes one more text byte and matching resumes after it.
            pattern = starPattern;
            text = ++starText;
        } else {
            return false;
        }
    }
    // Once the text is used up, only stars may remain in the pattern, so abc matches abc* but not
    // abc?.
    while (*pattern == '*')
        pattern++;
    return !*pattern;
}

// #pragma mark - numbers

bool LibString::IsNumeric() const
{
    // Accepts digits, at most one dot, and a minus only in front. The empty text, a lone minus and
    // a lone dot all count as numeric, while 1.2.3 does not.
    int32 length = Length();
    bool dot = false;
    for (int32 i = 0; i < length; i++) {
        char c = fText[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c == '-' && i == 0)
            continue;
        return false;
    }
    return true;
}

bool LibString::GetDouble(double& value) const
{
    value = 0;
    if (!IsNumeric())
        return false;
    int32 length = Length();
    if (length == 0)
        return true;
    double result = 0;
    // from_chars reads like strtod but never follows the process's locale.
    auto [end, error] = std::from_chars(fText.get(), fText.get() + length, result);
    (void)end;
    // from_chars rejects a lone minus or dot, so the value stays 0 while true is still returned.
    if (error == std::errc())
        value = result;
    else if (error == std::errc::result_out_of_range)
        value = strtod(fText.get(), nullptr);
    return true;
}

bool LibString::GetFloat(float& value) const
{
    value = 0;
    double result = 0;
    if (!GetDouble(result))
        return false;
    value = float(result);
    return true;
}

static bool ParseInteger(const LibString& string, int64 low, int64 high, int64& value)
{
    value = 0;
    if (!string.IsNumeric())
        return false;
    const char* text = string.String();
    if (!text || !*text)
        return true;
    // strtoll stops at a dot and saturates at its own range, and the result is then clamped to low
    // and high. So 1.9 gives 1, and 99999999999 gives INT32_MAX for GetInt32.
    long long result = strtoll(text, nullptr, 10);
    value = result < low ? low : (result > high ? high : result);
    return true;
}

bool LibString::GetInt32(int32& value) const
{
    int64 result = 0;
    bool valid = ParseInteger(*this, INT32_MIN, INT32_MAX, result);
    value = int32(result);
    return valid;
}

bool LibString::GetInteger(int& value) const
{
    int64 result = 0;
    bool valid = ParseInteger(*this, INT_MIN, INT_MAX, result);
    value = int(result);
    return valid;
}

// #pragma mark - files

bool LibString::Read(const char* path, const int32& lineLength)
{
    if (!path)
        return false;
    std::string text;
    if (WholeFile::Read(path, &text) != B_OK)
        return false;
    // A piece size below 2 would never make progress; pieces join seamlessly anyway.
    const size_t size = size_t(lineLength < 2 ? 2 : (lineLength > 65536 ? 65536 : lineLength));
    // Pieces end at a line break or after size - 1 bytes; a NUL byte ends what is kept of
    // its piece.
    for (size_t at = 0; at < text.size();) {
        // With lineLength 4, the file ab, newline, cdefg is added as ab with its newline, then
        // cde, then fg.
        size_t end = std::min(text.size(), at + size - 1);
        const size_t lineBreak = text.find('\n', at);
        if (lineBreak != std::string::npos && lineBreak < end)
            end = lineBreak + 1;
        *this += text.substr(at, end - at).c_str();
        at = end;
    }
    // An empty file still leaves a buffer, so String() is not null.
    if (!fText)
        Assign("", 0, 0);
    return true;
}
