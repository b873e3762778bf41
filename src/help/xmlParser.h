// xmlParser: reads the help file's small tag language, which looks like XML but is not:
// the file is one stream of characters with line breaks removed, elements are found by
// name and returned whole as xmlTag trees. No entities, no CDATA, end tags close whatever
// element is open. Help files come from package authors, so every name, value, element
// and tree is bounded (the k constants below): longer names and values are cut, elements
// beyond the bounds are passed over and their text joins the enclosing element.
// The parser reads the whole file when it opens it. One thread at a time may use a given
// parser.
#pragma once

#include "SupportDefs.h"
#include "xmlTag.h"

#include <string>

class xmlParser
{
public:
    static constexpr int32 kMaxNameLength = 79; // tag names, attribute names and values
    static constexpr int32 kNameSize = kMaxNameLength + 1;
    static constexpr int32 kLineSize = 1025;      // each read takes at most 1023 characters
    static constexpr int32 kMaxDepth = 64;        // nesting of elements read by one FindTag
    static constexpr int32 kMaxElements = 10000;  // elements in one FindTag tree
    static constexpr int32 kMaxAttributes = 4096; // attribute values in one tree
    static constexpr int32 kMaxContentLength = 1024 * 1024; // characters of one element

    xmlParser();
    explicit xmlParser(const char* path);
    xmlParser(const xmlParser&) = delete;
    xmlParser& operator=(const xmlParser&) = delete;

    // True exactly for "?xml" and "!": declarations and comments, skipped to their ">".
    virtual bool SkipTag(const char* name);
    virtual ~xmlParser();
    // True exactly for "?xml" and "!": elements that have no content.
    virtual bool NoAnchorTag(const char* name);
    // Line, column and buffered line, to standard error.
    virtual void PrintToStream();

    // Closes any open file and opens path for reading; returns IsValid().
    bool Open(const char* path);
    void Close();
    bool IsValid() const { return fOpen; }
    // Back to the first character of the file.
    void Rewind();
    // Closes the file and empties line, column and buffer.
    void Init() { Close(); }

    // Moves to the next character of the stream; false at the end of the file.
    bool Advance();
    // Drops the rest of the buffered line and reads the next one; false at the end.
    bool ReadLine();

    // Reads up to and including the name of the next tag that is not a declaration or
    // comment. attributes tells whether attributes may follow (the name ended at a blank).
    // False when the file ends first.
    bool NextTag(char (&name)[kNameSize], bool& attributes);
    // Reads the attributes of the current tag up to and including its ">".
    bool AddModifiers(xmlTagModifiers& modifiers);
    // Finds the next element called name from the current position and reads it whole
    // into tag. False when the file ends before such an element starts.
    bool FindTag(const char* name, xmlTag& tag);

    // The current character (0 before the first and after the last) and the one after it
    // in the buffered line (0 at its end).
    char Current() const { return fColumn < fLength ? fBuffer[fColumn] : '\0'; }
    char Lookahead() const { return fLookahead; }
    int32 Line() const { return fLine; }

private:
    struct Budget {
        int32 elements = kMaxElements;
        int32 attributes = kMaxAttributes;
    };

    // Back to before the first line, keeping the file.
    void Restart();
    // Reads a tag's name; the current character is its "<".
    bool ReadName(char (&name)[kNameSize], bool& attributes);
    // Advances until the current character is c.
    bool SkipPast(char c);
    bool ReadModifiers(xmlTagModifiers& modifiers, int32& budget);
    void ReadElement(const char* name, bool attributes, xmlTag& tag, int32 depth, Budget& budget);

    std::string fText; // the whole file
    size_t fAt = 0;    // where the next line starts in fText
    bool fOpen = false;
    int32 fLine = 0;
    int32 fColumn = 0;
    char fBuffer[kLineSize] = {};
    char fLookahead = 0;
    int32 fLength = 0; // characters in the buffer
};
