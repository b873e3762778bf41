#include "xmlParser.h"

#include <cstring>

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

void xmlParser::Reset()
{
    fLine = 0;
    fColumn = 0;
    fBuffer[0] = '\0';
    fLength = 0;
    fLookahead = 0;
}

bool xmlParser::Open(const char* path)
{
    Close();
    if (path)
        fFile = fopen(path, "r");
    return IsValid();
}

void xmlParser::Close()
{
    if (fFile)
        fclose(fFile);
    fFile = nullptr;
    Reset();
}

void xmlParser::Rewind()
{
    if (!fFile)
        return;
    Reset();
    rewind(fFile);
}

void xmlParser::Init()
{
    // Forgetting an open stream would leak it, so it is closed.
    Close();
}

// #pragma mark - the character stream

bool xmlParser::ReadLine()
{
    fColumn = 0;
    fBuffer[0] = '\0';
    fLength = 0;
    fLookahead = 0;
    if (!fFile || !fgets(fBuffer, kLineSize - 1, fFile))
        return false;
    fLine++;
    // A NUL byte ends what is seen of the piece.
    size_t length = strlen(fBuffer);
    if (length > 0 && fBuffer[length - 1] == '\n')
        fBuffer[--length] = '\0';
    fLength = int32(length);
    return true;
}

bool xmlParser::Advance()
{
    if (!fFile)
        return false;
    fColumn++;
    while (fColumn >= fLength) {
        if (!ReadLine())
            return false;
    }
    fLookahead = fColumn + 1 < fLength ? fBuffer[fColumn + 1] : '\0';
    return true;
}

bool xmlParser::IsWhiteSpace(const char& character) const
{
    return character == ' ' || character == '\t';
}

bool xmlParser::SkipPast(char c)
{
    while (Current() != c) {
        if (!Advance())
            return false;
    }
    return true;
}

// #pragma mark - tags

bool xmlParser::ReadName(char (&name)[kNameSize], bool& attributes)
{
    int32 length = 0;
    name[0] = '\0';
    attributes = false;
    while (Advance()) {
        char c = Current();
        if (IsWhiteSpace(c) || c == '>') {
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

void xmlParser::TakeQuote(char& delimiter)
{
    if (fLookahead == '"' || fLookahead == '\'') {
        Advance();
        delimiter = Current();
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
        if (!inValue) {
            if (c == '>')
                return true;
            if (IsWhiteSpace(c))
                continue;
            if (c == '=') {
                inValue = true;
                valueLength = 0;
                TakeQuote(delimiter);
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
            TakeQuote(delimiter);
        } else if (c == delimiter && valueLength > 0) {
            store();
            inValue = false;
            nameLength = 0;
        } else if (valueLength < kMaxNameLength) {
            value[valueLength++] = c;
        }
    }
    if (inValue && valueLength > 0)
        store();
    return false;
}

// #pragma mark - elements

bool xmlParser::FindTag(const char* name, xmlTag& tag)
{
    tag.Clear();
    if (!name || !fFile)
        return false;
    char found[kNameSize];
    bool attributes = false;
    do {
        if (!NextTag(found, attributes))
            return false;
    } while (strcmp(found, name) != 0);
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
            int32 location = tag.Content().Length();
            if (!ReadName(childName, childAttributes))
                break;
            if (SkipTag(childName)) {
                if (childAttributes && !SkipPast('>'))
                    break;
                continue;
            }
            size_t length = strlen(childName);
            bool empty = length > 0 && childName[length - 1] == '/';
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
