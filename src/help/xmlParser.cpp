/*
 * Loads a whole help file into memory and walks it character by character to find named elements
 * and build xmlTag trees from them. ReadLine copies one line at a time into a fixed buffer,
 * Advance moves a line and column cursor through it with one character of lookahead, and the tag
 * readers sit on top of those two. FindTag searches forward from the current position and reads
 * the element it finds, so successive calls visit successive elements until Rewind or Open returns
 * the cursor to the start. Element count, attribute count, content length and nesting depth are
 * all bounded.
 */
#include "xmlParser.h"

#include "WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// Help files are small; a larger one is not read.
constexpr size_t kMaxFileSize = 64 * 1024 * 1024;

bool IsBlank(char character)
{
    return character == ' ' || character == '\t';
}

// Takes a quote that follows as the delimiter of the value it opens.
void TakeQuote(xmlParser& parser, char& delimiter)
{
    // Without a following quote the delimiter stays as before, which is a blank for the first
    // value of a ReadModifiers call.
    if (parser.Lookahead() == '"' || parser.Lookahead() == '\'') {
        parser.Advance();
        delimiter = parser.Current();
    }
}

} // namespace

xmlParser::xmlParser() = default;

xmlParser::xmlParser(const char* path)
{
    Open(path);
}

xmlParser::~xmlParser()
{
    Close();
}

bool xmlParser::SkipTag(const char* name)
{
    // Names are matched exactly: "?xml" declarations and a bare "!" are passed over by NextTag and
    // ReadElement.
    return strcmp(name, "?xml") == 0 || strcmp(name, "!") == 0;
}

bool xmlParser::NoAnchorTag(const char* name)
{
    return strcmp(name, "?xml") == 0 || strcmp(name, "!") == 0;
}

void xmlParser::PrintToStream()
{
    fprintf(stderr, "xmlParser: line %ld, column %ld\nbuffer <%s>\n", long(fLine), long(fColumn),
            fBuffer);
}

// #pragma mark - the file

void xmlParser::Restart()
{
    fAt = 0;
    fLine = 0;
    fColumn = 0;
    fBuffer[0] = '\0';
    fLength = 0;
    fLookahead = 0;
}

bool xmlParser::Open(const char* path)
{
    Close();
    // Close comes first, so a failed open leaves no text of the previous file; files above
    // kMaxFileSize are not read.
    fOpen = path != nullptr && WholeFile::Read(path, &fText, kMaxFileSize) == B_OK;
    return IsValid();
}

void xmlParser::Close()
{
    fOpen = false;
    fText.clear();
    Restart();
}

void xmlParser::Rewind()
{
    if (fOpen)
        Restart();
}

// #pragma mark - the character stream

bool xmlParser::ReadLine()
{
    fColumn = 0;
    fBuffer[0] = '\0';
    fLength = 0;
    fLookahead = 0;
    if (!fOpen || fAt >= fText.size())
        return false;
    // A line is taken as a stream reader would give it: up to its line break or the
    // buffer's size.
    size_t take = std::min(fText.size() - fAt, size_t(kLineSize - 2));
    const size_t lineBreak = fText.find('\n', fAt);
    if (lineBreak != std::string::npos && lineBreak - fAt < take)
        take = lineBreak - fAt + 1;
    memcpy(fBuffer, fText.data() + fAt, take);
    fBuffer[take] = '\0';
    fAt += take;
    fLine++;
    // A NUL byte ends what is seen of the piece.
    size_t length = strlen(fBuffer);
    // The line break is dropped, so the character stream joins lines with no separator between
    // them.
    if (length > 0 && fBuffer[length - 1] == '\n')
        fBuffer[--length] = '\0';
    fLength = int32(length);
    return true;
}

bool xmlParser::Advance()
{
    if (!fOpen)
        return false;
    fColumn++;
    // ReadLine sets the column to 0, so the loop lands on the first character of the next
    // non-empty line; at end of text it returns false.
    while (fColumn >= fLength) {
        if (!ReadLine())
            return false;
    }
    // The lookahead sees only the current line: at a line's last character it is NUL.
    fLookahead = fColumn + 1 < fLength ? fBuffer[fColumn + 1] : '\0';
    return true;
}

bool xmlParser::SkipPast(char c)
{
    // Stays put when already on c; otherwise stops with Current equal to c.
    while (Current() != c) {
        if (!Advance())
            return false;
    }
    return true;
}

// #pragma mark - tags

bool xmlParser::ReadName(char (&name)[kNameSize], bool& attributes)
{
    // Starts by advancing off the '<', then collects up to kMaxNameLength characters; a blank or
    // '>' ends the name, and attributes is true only for a blank, meaning the rest of the tag is
    // still unread.
    int32 length = 0;
    name[0] = '\0';
    attributes = false;
    while (Advance()) {
        char c = Current();
        if (IsBlank(c) || c == '>') {
            name[length] = '\0';
            attributes = c != '>';
            return true;
        }
        if (length < kMaxNameLength)
            name[length++] = c;
    }
    name[length] = '\0';
    return false;
}

bool xmlParser::NextTag(char (&name)[kNameSize], bool& attributes)
{
    for (;;) {
        // Moves on at least one character before looking for '<', so a call made while on a '<'
        // finds the next one.
        do {
            if (!Advance())
                return false;
        } while (Current() != '<');
        if (!ReadName(name, attributes))
            return false;
        if (!SkipTag(name))
            return true;
        if (attributes && !SkipPast('>'))
            return false;
    }
}

bool xmlParser::AddModifiers(xmlTagModifiers& modifiers)
{
    int32 budget = kMaxAttributes;
    return ReadModifiers(modifiers, budget);
}

bool xmlParser::ReadModifiers(xmlTagModifiers& modifiers, int32& budget)
{
    char name[kNameSize];
    char value[kNameSize];
    int32 nameLength = 0;
    int32 valueLength = 0;
    bool inValue = false;
    char delimiter = ' ';
    // Once the budget is spent, later pairs are still consumed but not stored.
    auto store = [&]() {
        name[nameLength] = '\0';
        value[valueLength] = '\0';
        if (budget > 0) {
            modifiers.AddString(name, value);
            budget--;
        }
    };
    while (Advance()) {
        char c = Current();
        // Example: NAME="intro"> collects NAME, enters the value at '=' with a double quote as
        // delimiter, stores the pair at the closing quote, then returns at '>'.
        if (!inValue) {
            if (c == '>')
                return true;
            if (IsBlank(c))
                continue;
            if (c == '=') {
                inValue = true;
                valueLength = 0;
                TakeQuote(*this, delimiter);
            } else if (nameLength < kMaxNameLength) {
                name[nameLength++] = c;
            }
            continue;
        }
        if (c == '>') {
            if (valueLength > 0)
                store();
            return true;
        }
        if (c == '=') {
            // A second "=" starts a new value for the same name.
            valueLength = 0;
            TakeQuote(*this, delimiter);
        } else if (c == delimiter && valueLength > 0) {
            store();
            inValue = false;
            nameLength = 0;
        } else if (valueLength < kMaxNameLength) {
            value[valueLength++] = c;
        }
    }
    // At end of input a value in progress is kept, but false reports that the tag was not closed.
    if (inValue && valueLength > 0)
        store();
    return false;
}

// #pragma mark - elements

bool xmlParser::FindTag(const char* name, xmlTag& tag)
{
    // Cleared first, so a false return leaves an empty tag.
    tag.Clear();
    if (!name || !fOpen)
        return false;
    char found[kNameSize];
    bool attributes = false;
    do {
        if (!NextTag(found, attributes))
            return false;
    } while (strcmp(found, name) != 0);
    // One budget spans the whole element tree read for this call.
    Budget budget;
    ReadElement(found, attributes, tag, 0, budget);
    return true;
}

void xmlParser::ReadElement(const char* name, bool attributes, xmlTag& tag, int32 depth,
                            Budget& budget)
{
    if (attributes)
        ReadModifiers(tag.Modifiers(), budget.attributes);
    tag.SetName(name);
    // Declarations of the SkipTag kinds get a name but no content or children.
    if (!NoAnchorTag(name)) {
        while (Advance()) {
            char c = Current();
            if (c != '<') {
                if (tag.Content().Length() < kMaxContentLength)
                    tag.AddContent(c);
                continue;
            }
            char childName[kNameSize];
            bool childAttributes = false;
            if (fLookahead == '/') {
                // Any end tag ends this element.
                if (ReadName(childName, childAttributes) && childAttributes)
                    SkipPast('>');
                break;
            }
            // The text length before the child marks where it sat, for Render to place it.
            int32 location = tag.Content().Length();
            if (!ReadName(childName, childAttributes))
                break;
            if (SkipTag(childName)) {
                if (childAttributes && !SkipPast('>'))
                    break;
                continue;
            }
            size_t length = strlen(childName);
            // A name ending in '/', as in BR/, is an empty element: the '/' is removed and nothing
            // is read inside it.
            bool empty = length > 0 && childName[length - 1] == '/';
            // Depth is checked only for elements that would recurse; empty ones are limited by the
            // element budget alone.
            if (budget.elements <= 0 || (!empty && depth + 1 >= kMaxDepth)) {
                // Beyond the bounds the start tag is passed over; its text stays here.
                if (childAttributes && !SkipPast('>'))
                    break;
                continue;
            }
            budget.elements--;
            xmlTag child;
            if (empty) {
                childName[length - 1] = '\0';
                child.SetName(childName);
                // If input ends inside the empty tag's attributes, the child is still added before
                // stopping.
                if (childAttributes && !SkipPast('>')) {
                    child.SetParentLocation(location);
                    tag.AddChild(std::move(child));
                    break;
                }
            } else {
                ReadElement(childName, childAttributes, child, depth + 1, budget);
            }
            child.SetParentLocation(location);
            tag.AddChild(std::move(child));
        }
    }
    tag.StripTrailingContent();
}
