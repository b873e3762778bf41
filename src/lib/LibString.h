// LibString: the support library's owning byte string, used for paths, messages, log
// lines and markup content. Text is NUL-terminated and handled byte by byte; nothing here
// knows about multi-byte characters. A string is a value; one thread at a time may use a
// given string.
#pragma once

#include "SupportDefs.h"

#include <memory>

class BView;
class BRect;

class LibString
{
public:
    // What StripSpaces removes.
    enum CharLocation { kLeading = 0, kTrailing = 1, kAll = 2 };
    // What UpperCase raises: the whole text, the first word only (sentence case) or
    // the first letter of every word.
    enum CharChange { kWholeString = 0, kFirstWord = 1, kEveryWord = 2 };

    LibString();
    // A copy of text in a buffer of at least capacity + 1 bytes; null text is empty.
    LibString(const char* text, int capacity = 0);
    // An empty text in a buffer of capacity + 1 bytes.
    explicit LibString(const int& capacity);
    LibString(const LibString& other);
    // Leaves other without a buffer, as after Clear.
    LibString(LibString&& other) noexcept;
    virtual ~LibString();

    // The buffer itself, or null after Clear. Writing a NUL through the mutable pointer
    // shortens the text; the pointer is invalid after any change of the string.
    virtual const char* String() const;
    virtual operator const char*() const;
    virtual operator char*() const;
    // Draws the text at (rect.left + 5, rect.bottom - 2) through the installed text hook.
    virtual void DrawItem(BView* view, const BRect& rect);

    // The GUI layer, which alone knows views, installs how text is drawn into a view.
    // Call before any DrawItem, from the thread that draws.
    typedef void (*DrawTextHook)(BView* view, const char* text, float x, float y);
    static void SetDrawTextHook(DrawTextHook hook);

    int32 Length() const;

    LibString& operator=(const char* text);
    LibString& operator=(const LibString& other);
    LibString& operator=(LibString&& other) noexcept;
    LibString& operator=(const int& number);

    LibString& operator+=(const char* text);
    LibString& operator+=(const LibString& other);
    LibString& operator+=(const char& character);
    LibString& operator+=(const int& number);

    // These append to this string and return it, exactly as +=.
    LibString& operator+(const char* text);
    LibString& operator+(const char& character);
    LibString& operator+(const LibString& other);
    LibString& Concat(const char* text);
    LibString& Concat(const char& character);

    bool operator==(const char* text) const;
    bool operator==(const LibString& other) const;
    bool operator!=(const char* text) const;
    bool operator!=(const LibString& other) const;
    bool operator<(const char* text) const;
    bool operator<(const LibString& other) const;
    bool operator<=(const char* text) const;
    bool operator<=(const LibString& other) const;
    bool operator>(const char* text) const;
    bool operator>(const LibString& other) const;
    bool operator>=(const char* text) const;
    bool operator>=(const LibString& other) const;
    bool operator!() const;

    // -1, 0 or 1; bytes compare as signed values; no buffer equals the empty text.
    int Compare(const char* text, bool ignoreCase = false) const;

    // Replaces the text with the printf-style formatting of the arguments; any length.
    LibString& Formatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A new string: format applied to this text as its single argument. The format may
    // hold at most one conversion, which must be %s (flags, width and precision allowed);
    // any other format gives an empty string.
    LibString Format(const char* format) const;

    // Frees the buffer; the string then has no text until the next assignment.
    void Clear();
    // What the text constructor does, on this string.
    void Copy(const char* text, int capacity = 0);

    void From(const int& index);
    void To(const int& index);
    void FromLast(const char& character, int32 offset = 0);
    void ToLast(const char& character, int32 offset = 0);

    LibString Extract(const char& open, const char& close, const bool& exclude = false) const;
    // Characters first to last, both included; indexes outside the text are clamped.
    LibString Extract(const int& first, const int& last) const;

    void StripSpaces(const CharLocation& where);
    void StripLeadingSpaces();
    void StripTrailingSpaces();
    void StripAllSpaces();
    void StripPunct();

    void Insert(const int& index, const char* text);
    void PrePend(const char* text);

    int32 Index(const char* text) const;
    int32 Index(const char& character) const;
    int32 Index(const LibString& text) const;
    bool Contain(const char* text) const;
    bool Contain(const char& character) const;

    // Deletes characters from to to, both included; a last index below the first removes
    // nothing.
    void Remove(const int& from, const int& to);
    void RemoveChar(const int& index);
    void RemoveRepeatingChar(const char& character);
    void ShiftFrom(const int& to, const int& from);

    void UpperCase(const CharChange& mode = kWholeString);
    void LowerCase();
    void Replace(const char& from, const char& to);
    void Replace(const int& index, const char& character);

    // The character at index, or 0 outside the text.
    char operator[](const int& index) const;

    int32 Words() const;
    bool Word(const int& number, LibString& word) const;
    bool RemoveWord(const char* word);
    void RemoveAllWords(const char* word);

    bool IsWildCard(const char* pattern) const;
    bool IsWildCard(const LibString& pattern) const;
    // Whether text matches pattern ("*" any run, "?" one character), case-sensitive.
    bool CompareWildCard(const char* text, const char* pattern) const;

    bool IsNumeric() const;
    bool GetDouble(double& value) const;
    bool GetFloat(float& value) const;
    // Integer getters stop at the "." and saturate at the limits of their type.
    bool GetInt32(int32& value) const;
    bool GetInteger(int& value) const;

    // Appends the text file at path, read in pieces of at most lineLength - 1 bytes;
    // nothing when it cannot be opened. Returns whether it was read.
    bool Read(const char* path, const int32& lineLength);

    void PrintToStream() const;

private:
    friend class LibStringIterator;
    // Makes room for length characters (plus the terminator), keeping the text.
    // Exact when exact is set, else with room to grow for appends.
    void Reserve(int32 length, bool exact);
    void SetLength(int32 length);
    void Append(const char* text, int32 length);
    void Assign(const char* text, int32 length, int32 capacity);

    friend bool operator==(const char* text, const LibString& string) { return string == text; }
    friend bool operator!=(const char* text, const LibString& string) { return string != text; }

    std::unique_ptr<char[]> fText;
    int32 fCapacity = 0;       // usable characters, excluding the terminator
    mutable int32 fLength = 0; // cached; -1 once the mutable buffer was handed out
};
