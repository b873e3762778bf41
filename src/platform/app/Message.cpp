/*
 * Implements BMessage, a container of named fields, each holding one or more items of a single
 * type code. Fields are kept in insertion order in fFields, with a name index in fIndex that must
 * always point at those same Field objects. Adders and replacers check each value through
 * PrepareItem, storing nested messages in their canonical flattened form along with their nesting
 * depth, while finders look items up by name, type and index through FindItem. Flatten writes a
 * checksummed header, one record per field and a zero end byte; Unflatten parses either byte order
 * through Parse, ParseItems and AddParsedItem, swapping numbers into host order and refusing
 * malformed input before replacing anything. PrintToStream dumps the fields in readable form.
 */
#include "Message.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

// ---------------------------------------------------------------------------------------
// Fields

namespace
{

constexpr uint32 kFormatLittle = FourCC("FOB1"); // bytes "1BOF": written by an x86 host
constexpr uint32 kFormatBig = FourCC("1BOF");    // bytes "FOB1": written by a big-endian host
// The flattened header holds the format word, the checksum, the total size and the what code, four
// bytes each in the order Flatten writes them, then one flags byte: 4+4+4+4+1 = 17 bytes.
constexpr size_t kHeaderSize = 17;
// Header flag bits. Flatten always writes only 0x01. ReadHeader honours the other two by skipping
// 4 extra header bytes for a target and 16 for a reply, so a header read back can be 17, 21, 33 or
// 37 bytes long.
constexpr uint8 kHeaderFlags = 0x01;
constexpr uint8 kHeaderHasTarget = 0x02;
constexpr uint8 kHeaderHasReply = 0x04;

// Per-field flag bits. A flags byte without kFieldValid ends the field list. Mini means counts and
// lengths take one byte instead of four. Fixed means the data area is a plain run of equal-size
// items. Single means the count is left out and taken as 1.
constexpr uint8 kFieldValid = 0x01;
constexpr uint8 kFieldMini = 0x02;
constexpr uint8 kFieldFixed = 0x04;
constexpr uint8 kFieldSingle = 0x08;

// Field names are written with a one-byte length, so longer names cannot be flattened; AddItem
// refuses them up front.
constexpr size_t kMaxNameLength = 255;
// Items and whole messages must stay addressable by the format's signed 32-bit sizes.
constexpr size_t kMaxFlatSize = size_t(INT32_MAX);

// Gives the space a variable-size item takes when flattened: a 4-byte length prefix plus its
// bytes, rounded up to a multiple of 8. For example, 5 bytes give (4+5+7)&~7 = 16, 4 bytes give 8,
// and an empty item also takes 8.
size_t PaddedItemSize(size_t length)
{
    return (4 + length + 7) & ~size_t(7);
}

// Decodes four bytes with the first one lowest, the order Flatten always writes.
uint32 ReadLE32(const uint8* p)
{
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

// Decodes four bytes with the first one highest; it serves big-endian messages and the header
// checksum.
uint32 ReadBE32(const uint8* p)
{
    return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
}

// Encodes the value low byte first, whatever the host order.
void WriteLE32(uint8* p, uint32 value)
{
    for (int i = 0; i < 4; i++)
        p[i] = uint8(value >> (8 * i));
}

// Sum of the covered header bytes read as big-endian words, the tail folded in byte by byte.
uint32 HeaderChecksum(const uint8* bytes, size_t length)
{
    uint32 sum = 0;
    size_t i = 0;
    // Whole 4-byte words come first. With the 9 covered bytes of a plain 17-byte header, this adds
    // the size word and the what word.
    for (; i + 4 <= length; i += 4)
        sum += ReadBE32(bytes + i);
    // Each leftover byte is shifted into tail and the running tail is added every time, so
    // leftovers 0x01 0x02 add 0x01 and then 0x0102. Every header length ReadHeader accepts leaves
    // exactly one leftover byte, the flags byte.
    uint32 tail = 0;
    for (; i < length; i++) {
        tail = (tail << 8) + bytes[i];
        sum += tail;
    }
    return sum;
}

// Reverses each unit-sized group of bytes in place; with unit 4, the bytes 00 00 00 2A become 2A
// 00 00 00. An item whose size is not a multiple of the unit is left as it is.
void SwapUnits(uint8* p, size_t size, size_t unit)
{
    if (size % unit != 0)
        return;
    for (size_t offset = 0; offset < size; offset += unit)
        std::reverse(p + offset, p + offset + unit);
}

// Turns one item of a big-endian message into host (little-endian) order.
void SwapItem(type_code type, uint8* p, size_t size)
{
    // Points and rectangles are runs of 4-byte floats, so they swap like 32-bit numbers. Types not
    // listed here, such as strings, bools and 8-bit integers, are single bytes or opaque and stay
    // as they are.
    switch (type) {
    case B_INT16_TYPE:
    case B_UINT16_TYPE:
        SwapUnits(p, size, 2);
        break;
    case B_INT32_TYPE:
    case B_UINT32_TYPE:
    case B_FLOAT_TYPE:
    case B_POINT_TYPE:
    case B_RECT_TYPE:
    case B_SIZE_T_TYPE:
    case B_SSIZE_T_TYPE:
    case B_TIME_TYPE:
    case B_POINTER_TYPE:
    case B_APP_FLAGS_TYPE:
        SwapUnits(p, size, 4);
        break;
    case B_INT64_TYPE:
    case B_UINT64_TYPE:
    case B_DOUBLE_TYPE:
    case B_OFF_T_TYPE:
        SwapUnits(p, size, 8);
        break;
    case B_REF_TYPE:
        // A ref item starts with a 4-byte number followed by an 8-byte one. Each is reversed on
        // its own, the bytes after the first 12 are left unchanged, and items shorter than 12
        // bytes are not touched.
        if (size >= 12) {
            std::reverse(p, p + 4);
            std::reverse(p + 4, p + 12);
        }
        break;
    default:
        break;
    }
}

// Whether an item's bytes are usable as a value of its type (strings end in their NUL,
// refs decode); message items are checked separately by parsing them.
bool ItemIsWellFormed(type_code type, const uint8* p, size_t size)
{
    // A string item must carry its terminating NUL as its last byte, so an empty item is rejected;
    // NULs earlier in the item are allowed.
    if (type == B_STRING_TYPE)
        return size > 0 && p[size - 1] == 0;
    // A ref counts as well formed when entry_ref::Unflatten accepts its bytes; the decoded value
    // is thrown away.
    if (type == B_REF_TYPE) {
        entry_ref ref;
        return entry_ref::Unflatten(p, size, &ref) == B_OK;
    }
    // All other types accept any bytes; their sizes are not checked against the type here.
    return true;
}

// Shows a four-character code as text, highest byte first, so 0x41424344 gives "ABCD". It returns
// an empty string when any byte is not printable, which PrintToStream takes as the cue to show hex
// instead.
std::string CodeText(uint32 code)
{
    char text[5];
    for (int i = 0; i < 4; i++) {
        char c = char(code >> (24 - 8 * i));
        if (!std::isprint(static_cast<unsigned char>(c)))
            return std::string();
        text[i] = c;
    }
    text[4] = 0;
    return text;
}

// Writes text with a backslash before backslashes and double quotes, and writes control bytes and
// 0x7F as \xNN, so a newline becomes \x0a. Bytes from 0x80 up pass through unchanged. Embedded
// NULs are escaped as well, because length, not a NUL, bounds the loop.
void PrintEscaped(FILE* stream, const char* text, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"')
            fprintf(stream, "\\%c", c);
        else if (c < 0x20 || c == 0x7F)
            fprintf(stream, "\\x%02x", c);
        else
            fputc(c, stream);
    }
}

} // namespace

// One named field: its items stored back to back in `data`. Fixed-size fields cut `data`
// into `itemSize` pieces; variable-size fields remember where each item ends. Message
// items are kept in their canonical flattened form with their nesting depth.
struct BMessage::Field {
    std::string name;
    type_code type = 0;
    bool fixedSize = true;
    // For fixed-size fields, the size of every item, set from the first item and never changed
    // afterwards; 0 for variable-size fields.
    size_t itemSize = 0;
    // Items lie back to back with no prefixes or padding; items parsed from big-endian input are
    // already swapped to host order.
    std::vector<uint8> data;
    // For variable-size fields, the ascending end offset of each item in data; item sizes 3 and 5
    // give {3, 8}. Empty for fixed-size fields.
    std::vector<size_t> ends;
    // For message fields only, the nesting depth of each item, parallel to the items; other types
    // leave it empty.
    std::vector<uint8> depths;

    // Fixed-size fields derive the count from the data length, so 12 bytes of 4-byte items give 3.
    // The itemSize 0 guard keeps a field without a size from dividing by zero.
    int32 Count() const
    {
        if (fixedSize)
            return itemSize == 0 ? 0 : int32(data.size() / itemSize);
        return int32(ends.size());
    }

    size_t ItemStart(int32 index) const
    {
        if (fixedSize)
            return size_t(index) * itemSize;
        // Item i starts where item i-1 ends; with ends {3, 8}, item 1 starts at 3 and ItemSize
        // gives 8-3 = 5.
        return index == 0 ? 0 : ends[index - 1];
    }

    size_t ItemSize(int32 index) const
    {
        if (fixedSize)
            return itemSize;
        return ends[index] - ItemStart(index);
    }

    const uint8* ItemData(int32 index) const { return data.data() + ItemStart(index); }

    // Appends one item; the caller must already have checked that a fixed-size item is itemSize
    // bytes long. The depth is recorded only for message fields, which keeps depths parallel to
    // the items.
    void Append(const uint8* bytes, size_t size, uint8 depth)
    {
        data.insert(data.end(), bytes, bytes + size);
        if (!fixedSize)
            ends.push_back(data.size());
        if (type == B_MESSAGE_TYPE)
            depths.push_back(depth);
    }

    void Replace(int32 index, const uint8* bytes, size_t size, uint8 depth)
    {
        size_t start = ItemStart(index);
        size_t oldSize = ItemSize(index);
        // Items of the same size are overwritten in place, which always happens for fixed-size
        // fields.
        if (size == oldSize) {
            std::copy(bytes, bytes + size, data.begin() + ptrdiff_t(start));
        } else {
            data.erase(data.begin() + ptrdiff_t(start), data.begin() + ptrdiff_t(start + oldSize));
            data.insert(data.begin() + ptrdiff_t(start), bytes, bytes + size);
            // Every end from the replaced item onward moves by the size difference; with ends {3,
            // 8}, replacing item 0 by 6 bytes gives {6, 11}. ends[i] is never below oldSize, so
            // subtracting first cannot wrap.
            for (size_t i = size_t(index); i < ends.size(); i++)
                ends[i] = ends[i] - oldSize + size;
        }
        if (type == B_MESSAGE_TYPE)
            depths[index] = depth;
    }

    // Callers never remove the last item here; RemoveData drops the whole field instead, so no
    // field is left with zero items.
    void Remove(int32 index)
    {
        size_t start = ItemStart(index);
        size_t size = ItemSize(index);
        data.erase(data.begin() + ptrdiff_t(start), data.begin() + ptrdiff_t(start + size));
        if (!fixedSize) {
            ends.erase(ends.begin() + index);
            // The ends after the removed item shift down by its size; with ends {3, 8, 10},
            // removing item 1 (5 bytes) gives {3, 5}.
            for (size_t i = size_t(index); i < ends.size(); i++)
                ends[i] -= size;
        }
        if (type == B_MESSAGE_TYPE)
            depths.erase(depths.begin() + index);
    }

    // Returns the deepest stored nested message, or 0 for fields that are not messages, since
    // their depths is empty.
    int MaxDepth() const
    {
        int depth = 0;
        for (uint8 d : depths)
            depth = std::max(depth, int(d));
        return depth;
    }

    // Bytes of the data area when flattened (items with their prefixes and padding).
    size_t FlatDataLength() const
    {
        // Fixed-size items are written back to back, so their area is just the data. Each
        // variable-size item takes PaddedItemSize, so items of 5 and 3 bytes take 16 + 8 = 24.
        if (fixedSize)
            return data.size();
        size_t total = 0;
        for (int32 i = 0; i < Count(); i++)
            total += PaddedItemSize(ItemSize(i));
        return total;
    }
};

// ---------------------------------------------------------------------------------------
// Construction

BMessage::BMessage() = default;

BMessage::BMessage(uint32 code) : what(code) {}

// Deep copy: each Field is duplicated and the index is rebuilt to point at the copies, never at
// the other message's fields.
BMessage::BMessage(const BMessage& other) : what(other.what)
{
    fFields.reserve(other.fFields.size());
    for (const auto& field : other.fFields) {
        fFields.push_back(std::make_unique<Field>(*field));
        fIndex.emplace(fFields.back()->name, fFields.back().get());
    }
}

BMessage& BMessage::operator=(const BMessage& other)
{
    if (this != &other) {
        // The copy is built first and then moved in, so if copying throws, this message keeps its
        // old fields.
        BMessage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

BMessage::BMessage(BMessage&& other) noexcept
    : what(other.what), fFields(std::move(other.fFields)), fIndex(std::move(other.fIndex))
{
    // Clears the source explicitly, so a moved-from message is always empty but usable; it keeps
    // its what code.
    other.fFields.clear();
    other.fIndex.clear();
}

BMessage& BMessage::operator=(BMessage&& other) noexcept
{
    if (this != &other) {
        what = other.what;
        fFields = std::move(other.fFields);
        fIndex = std::move(other.fIndex);
        // As in the move constructor, the source ends up with no fields.
        other.fFields.clear();
        other.fIndex.clear();
    }
    return *this;
}

BMessage::~BMessage() = default;

// ---------------------------------------------------------------------------------------
// Private helpers

BMessage::Field* BMessage::FindField(const char* name) const
{
    // A null name finds nothing, rather than building a string_view from null.
    if (name == nullptr)
        return nullptr;
    auto found = fIndex.find(std::string_view(name));
    return found != fIndex.end() ? found->second : nullptr;
}

// Shared lookup for the finders, HasData and FindFixed. The checks run in a fixed order, so a
// missing name reports B_NAME_NOT_FOUND even when the type is also wrong. The returned pointer
// points into the field's own storage and holds only until that field is modified or removed, or
// the message is reassigned or destroyed.
status_t BMessage::FindItem(const char* name, type_code type, int32 index, const Field** field,
                            const uint8** data, size_t* size) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    const Field* found = FindField(name);
    if (found == nullptr)
        return B_NAME_NOT_FOUND;
    // B_ANY_TYPE matches a field of any type.
    if (type != B_ANY_TYPE && found->type != type)
        return B_BAD_TYPE;
    if (index < 0 || index >= found->Count())
        return B_BAD_INDEX;
    if (field != nullptr)
        *field = found;
    *data = found->ItemData(index);
    *size = found->ItemSize(index);
    return B_OK;
}

// A message with no nested messages has depth 1, and each level of nesting adds one: a message
// holding a message that holds a plain message has depth 3.
int BMessage::Depth() const
{
    int depth = 0;
    for (const auto& field : fFields)
        depth = std::max(depth, field->MaxDepth());
    return depth + 1;
}

// Checks one value for a field of the type and, for messages, turns it into its canonical
// flattened form; the value to store is left in `storage` when it differs from the input.
status_t BMessage::PrepareItem(type_code type, const void* data, ssize_t numBytes,
                               std::vector<uint8>* storage, uint8* depth)
{
    *depth = 0;
    // Rejects negative sizes and sizes above kMaxFlatSize - 64. A null pointer is accepted only
    // with zero bytes.
    if (numBytes < 0 || size_t(numBytes) > kMaxFlatSize - 64 || (data == nullptr && numBytes > 0))
        return B_BAD_VALUE;
    const uint8* bytes = static_cast<const uint8*>(data);
    if (type == B_MESSAGE_TYPE) {
        BMessage nested;
        int nestedDepth = 0;
        // The value is parsed as a message one level below this one (level 2). Input nested too
        // deeply, duplicated names and bad items all fail here, and any parse error is reported as
        // B_BAD_VALUE.
        status_t status = Parse(bytes, size_t(numBytes), 2, &nested, &nestedDepth);
        if (status != B_OK)
            return B_BAD_VALUE;
        // Re-flattening gives the canonical form: little-endian, a header without target or reply,
        // and mini forms wherever they fit. Two inputs with the same fields in the same order
        // therefore store identical bytes, which lets HasSameData's byte comparison match them.
        status = nested.Flatten(storage);
        if (status != B_OK)
            return status;
        *depth = uint8(nestedDepth);
        return B_OK;
    }
    // Other types are stored as given; storage stays empty and the caller uses the input bytes.
    if (!ItemIsWellFormed(type, bytes, size_t(numBytes)))
        return B_BAD_VALUE;
    return B_OK;
}

status_t BMessage::AddItem(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize)
{
    // Rejects null names, names longer than 255 bytes, and B_ANY_TYPE, which only serves as a
    // wildcard in lookups.
    if (name == nullptr || strlen(name) > kMaxNameLength || type == B_ANY_TYPE)
        return B_BAD_VALUE;
    Field* field = FindField(name);
    if (field != nullptr && field->type != type)
        return B_BAD_TYPE;
    // Message items change size when made canonical, so they are always variable-size.
    bool fixed = field != nullptr ? field->fixedSize : (isFixedSize && type != B_MESSAGE_TYPE);
    // A fixed-size item of zero bytes would give the field itemSize 0 and so a count of 0, so it
    // is refused.
    if (fixed && numBytes <= 0)
        return B_BAD_VALUE;
    // Every item of an existing fixed-size field must match the size of its first one; adding 2
    // bytes to a field of 4-byte items fails.
    if (field != nullptr && fixed && size_t(numBytes) != field->itemSize)
        return B_BAD_VALUE;
    std::vector<uint8> storage;
    uint8 depth = 0;
    // The value is checked before any field is created, so a refused value never leaves an empty
    // field behind.
    status_t status = PrepareItem(type, data, numBytes, &storage, &depth);
    if (status != B_OK)
        return status;
    // The item's depth plus one for this message must not exceed kMaxNesting.
    if (type == B_MESSAGE_TYPE && depth + 1 > kMaxNesting)
        return B_BAD_VALUE;
    const uint8* bytes = static_cast<const uint8*>(data);
    size_t size = size_t(numBytes);
    // Messages are stored in the canonical form PrepareItem produced, not as the caller's bytes.
    if (type == B_MESSAGE_TYPE) {
        bytes = storage.data();
        size = storage.size();
    }
    // A new field goes to the end of fFields, which fixes its place in flattened and printed
    // output.
    if (field == nullptr) {
        auto created = std::make_unique<Field>();
        created->name = name;
        created->type = type;
        created->fixedSize = fixed;
        created->itemSize = fixed ? size : 0;
        field = created.get();
        fFields.push_back(std::move(created));
        fIndex.emplace(field->name, field);
    }
    // For an existing variable-size field, the item may have any size, including zero bytes.
    field->Append(bytes, size, depth);
    return B_OK;
}

// ---------------------------------------------------------------------------------------
// Field facts

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != nullptr)
        *type = field->type;
    if (count != nullptr)
        *count = field->Count();
    return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* type, bool* fixedSize) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != nullptr)
        *type = field->type;
    if (fixedSize != nullptr)
        *fixedSize = field->fixedSize;
    return B_OK;
}

// Finds the index-th field of the given type in insertion order, or of any type with B_ANY_TYPE.
// The returned name points at the field's own string.
status_t BMessage::GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
                           int32* count) const
{
    if (index < 0)
        return B_BAD_INDEX;
    int32 seen = 0;
    for (const auto& field : fFields) {
        if (type != B_ANY_TYPE && field->type != type)
            continue;
        // seen is increased on every match, so if the loop ends it holds how many fields have the
        // type.
        if (seen++ != index)
            continue;
        if (name != nullptr)
            *name = field->name.c_str();
        if (typeFound != nullptr)
            *typeFound = field->type;
        if (count != nullptr)
            *count = field->Count();
        return B_OK;
    }
    // No field of the type gives B_BAD_TYPE; some, but fewer than index+1, give B_BAD_INDEX.
    return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

int32 BMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (const auto& field : fFields) {
        if (type == B_ANY_TYPE || field->type == type)
            count++;
    }
    return count;
}

bool BMessage::IsEmpty() const
{
    return fFields.empty();
}

// fIndex is cleared before the fields it points into are destroyed.
status_t BMessage::MakeEmpty()
{
    fIndex.clear();
    fFields.clear();
    return B_OK;
}

// Fields are matched by name through the other message's index, so field order in either message
// does not matter, but item order within a field does. The what codes are not compared.
bool BMessage::HasSameData(const BMessage& other) const
{
    if (fFields.size() != other.fFields.size())
        return false;
    for (const auto& field : fFields) {
        auto found = other.fIndex.find(field->name);
        const Field* theirs = found != other.fIndex.end() ? found->second : nullptr;
        if (theirs == nullptr || theirs->name != field->name || theirs->type != field->type ||
            theirs->Count() != field->Count())
            return false;
        for (int32 i = 0; i < field->Count(); i++) {
            size_t size = field->ItemSize(i);
            const uint8* mine = field->ItemData(i);
            const uint8* their = theirs->ItemData(i);
            if (size == theirs->ItemSize(i) && std::equal(mine, mine + size, their))
                continue;
            // Only nested messages can differ in bytes yet hold equal content; for any other type,
            // a byte difference means unequal.
            if (field->type != B_MESSAGE_TYPE)
                return false;
            // Nested messages are equal when their fields are, whatever their order.
            BMessage a, b;
            if (a.Unflatten(reinterpret_cast<const char*>(mine), ssize_t(size)) != B_OK ||
                b.Unflatten(reinterpret_cast<const char*>(their), ssize_t(theirs->ItemSize(i))) !=
                    B_OK ||
                !(a == b))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Adders

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 /*count*/)
{
    // The count parameter is ignored; each call adds one item.
    return AddItem(name, type, data, numBytes, isFixedSize);
}

status_t BMessage::AddString(const char* name, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // The string is stored with its terminating NUL as a variable-size item, so "ab" becomes 3
    // bytes.
    return AddItem(name, B_STRING_TYPE, string, ssize_t(strlen(string) + 1), false);
}

status_t BMessage::AddString(const char* name, const std::string& string)
{
    // size()+1 includes the terminator that c_str() provides. NULs inside the string are kept,
    // though FindString's C-string result ends at the first one.
    return AddItem(name, B_STRING_TYPE, string.c_str(), ssize_t(string.size() + 1), false);
}

status_t BMessage::AddBool(const char* name, bool value)
{
    // A bool is one fixed-size byte: 1 for true, 0 for false.
    uint8 byte = value ? 1 : 0;
    return AddItem(name, B_BOOL_TYPE, &byte, 1, true);
}

namespace
{

template <typename T> std::vector<uint8> LittleEndianBytes(T value)
{
    // The supported hosts are little-endian; the bytes are the value's memory image.
    static_assert(std::endian::native == std::endian::little);
    std::vector<uint8> bytes(sizeof(T));
    memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::vector<uint8> PointBytes(BPoint point)
{
    // A point is stored as x then y, two floats in host order, 8 bytes in all.
    float values[2] = {point.x, point.y};
    std::vector<uint8> bytes(sizeof(values));
    memcpy(bytes.data(), values, sizeof(values));
    return bytes;
}

std::vector<uint8> RectBytes(BRect rect)
{
    // A rectangle is stored as left, top, right, bottom, four floats taking 16 bytes; FindRect
    // reads them back in the same order.
    float values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    std::vector<uint8> bytes(sizeof(values));
    memcpy(bytes.data(), values, sizeof(values));
    return bytes;
}

} // namespace

// Defines one AddXxx method per numeric type, storing the value's bytes as a fixed-size item, so
// every later item of that field must have the same size.
#define VQ_ADD_FIXED(Method, Type, code)                                                           \
    status_t BMessage::Method(const char* name, Type value)                                        \
    {                                                                                              \
        std::vector<uint8> bytes = LittleEndianBytes<Type>(value);                                 \
        return AddItem(name, code, bytes.data(), ssize_t(bytes.size()), true);                     \
    }

VQ_ADD_FIXED(AddInt8, int8, B_INT8_TYPE)
VQ_ADD_FIXED(AddInt16, int16, B_INT16_TYPE)
VQ_ADD_FIXED(AddInt32, int32, B_INT32_TYPE)
VQ_ADD_FIXED(AddInt64, int64, B_INT64_TYPE)
VQ_ADD_FIXED(AddUInt32, uint32, B_UINT32_TYPE)
VQ_ADD_FIXED(AddFloat, float, B_FLOAT_TYPE)
VQ_ADD_FIXED(AddDouble, double, B_DOUBLE_TYPE)
#undef VQ_ADD_FIXED

status_t BMessage::AddPoint(const char* name, BPoint point)
{
    std::vector<uint8> bytes = PointBytes(point);
    return AddItem(name, B_POINT_TYPE, bytes.data(), ssize_t(bytes.size()), true);
}

status_t BMessage::AddRect(const char* name, BRect rect)
{
    std::vector<uint8> bytes = RectBytes(rect);
    return AddItem(name, B_RECT_TYPE, bytes.data(), ssize_t(bytes.size()), true);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    // A ref is a variable-size item holding entry_ref's own flattened form, which AddItem then
    // checks by unflattening it.
    std::vector<uint8> bytes = ref->Flatten();
    return AddItem(name, B_REF_TYPE, bytes.data(), ssize_t(bytes.size()), false);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // Adding the message puts it one level below this one, so its depth plus one must stay within
    // kMaxNesting; AddItem repeats the check on the parsed form.
    if (message->Depth() + 1 > kMaxNesting)
        return B_BAD_VALUE;
    std::vector<uint8> bytes;
    // The message is flattened here and parsed back by AddItem, which stores the canonical result.
    status_t status = message->Flatten(&bytes);
    if (status != B_OK)
        return status;
    return AddItem(name, B_MESSAGE_TYPE, bytes.data(), ssize_t(bytes.size()), false);
}

// ---------------------------------------------------------------------------------------
// Finders

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
    const uint8* bytes = nullptr;
    size_t size = 0;
    status_t status = FindItem(name, type, index, nullptr, &bytes, &size);
    if (status != B_OK)
        return status;
    // Null output pointers are allowed, so the call can simply test for presence; the data pointer
    // refers to the message's own storage, as described at FindItem.
    if (data != nullptr)
        *data = bytes;
    if (numBytes != nullptr)
        *numBytes = ssize_t(size);
    return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

// Copies an item of exactly `size` bytes into `out`.
status_t BMessage::FindFixed(const char* name, type_code type, int32 index, void* out,
                             size_t size) const
{
    const uint8* bytes = nullptr;
    size_t found = 0;
    status_t status = FindItem(name, type, index, nullptr, &bytes, &found);
    if (status != B_OK)
        return status;
    // The type is already matched, but an item added through AddData can have another size; a
    // B_INT32_TYPE item of 2 bytes makes FindInt32 return B_BAD_DATA instead of reading 4 bytes.
    if (found != size)
        return B_BAD_DATA;
    if (out != nullptr)
        memcpy(out, bytes, size);
    return B_OK;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
    const uint8* bytes = nullptr;
    size_t size = 0;
    status_t status = FindItem(name, B_STRING_TYPE, index, nullptr, &bytes, &size);
    if (status != B_OK)
        return status;
    // The terminating NUL is checked again, so the returned pointer can always be read as a C
    // string.
    if (size == 0 || bytes[size - 1] != 0)
        return B_BAD_DATA;
    if (string != nullptr)
        *string = reinterpret_cast<const char*>(bytes);
    return B_OK;
}

status_t BMessage::FindString(const char* name, std::string* string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, std::string* string) const
{
    const char* text = nullptr;
    status_t status = FindString(name, index, &text);
    // The std::string receives the text up to the first NUL.
    if (status == B_OK && string != nullptr)
        *string = text;
    return status;
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
    return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    uint8 byte = 0;
    // Any nonzero byte reads as true.
    status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte, 1);
    if (status == B_OK && value != nullptr)
        *value = byte != 0;
    return status;
}

// Defines, per numeric type, an overload for the first item and an indexed one. The value is read
// into a local and copied out only on success, so the caller's variable is untouched on failure.
#define VQ_FIND_FIXED(Method, Type, code)                                                          \
    status_t BMessage::Method(const char* name, Type* value) const                                 \
    {                                                                                              \
        return Method(name, 0, value);                                                             \
    }                                                                                              \
    status_t BMessage::Method(const char* name, int32 index, Type* value) const                    \
    {                                                                                              \
        Type found{};                                                                              \
        status_t status = FindFixed(name, code, index, &found, sizeof(Type));                      \
        if (status == B_OK && value != nullptr)                                                    \
            *value = found;                                                                        \
        return status;                                                                             \
    }

VQ_FIND_FIXED(FindInt8, int8, B_INT8_TYPE)
VQ_FIND_FIXED(FindInt16, int16, B_INT16_TYPE)
VQ_FIND_FIXED(FindInt32, int32, B_INT32_TYPE)
VQ_FIND_FIXED(FindInt64, int64, B_INT64_TYPE)
VQ_FIND_FIXED(FindUInt32, uint32, B_UINT32_TYPE)
VQ_FIND_FIXED(FindFloat, float, B_FLOAT_TYPE)
VQ_FIND_FIXED(FindDouble, double, B_DOUBLE_TYPE)
#undef VQ_FIND_FIXED

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
    return FindPoint(name, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
    float values[2];
    status_t status = FindFixed(name, B_POINT_TYPE, index, values, sizeof(values));
    if (status == B_OK && point != nullptr)
        *point = BPoint(values[0], values[1]);
    return status;
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
    return FindRect(name, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
    float values[4];
    // The four floats come back in the order RectBytes wrote them.
    status_t status = FindFixed(name, B_RECT_TYPE, index, values, sizeof(values));
    if (status == B_OK && rect != nullptr)
        *rect = BRect(values[0], values[1], values[2], values[3]);
    return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
    return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    const uint8* bytes = nullptr;
    size_t size = 0;
    status_t status = FindItem(name, B_REF_TYPE, index, nullptr, &bytes, &size);
    if (status != B_OK)
        return status;
    entry_ref found;
    // Decodes into a temporary, so *ref changes only when decoding succeeds.
    if (entry_ref::Unflatten(bytes, size, &found) != B_OK)
        return B_BAD_DATA;
    if (ref != nullptr)
        *ref = std::move(found);
    return B_OK;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    const uint8* bytes = nullptr;
    size_t size = 0;
    status_t status = FindItem(name, B_MESSAGE_TYPE, index, nullptr, &bytes, &size);
    if (status != B_OK)
        return status;
    // With a null message, the call only reports whether the item exists.
    if (message == nullptr)
        return B_OK;
    // Unflatten replaces the message's fields and what code, and leaves the message unchanged when
    // parsing fails.
    return message->Unflatten(reinterpret_cast<const char*>(bytes), ssize_t(size));
}

// ---------------------------------------------------------------------------------------
// Replacers

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != B_ANY_TYPE && field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || index >= field->Count())
        return B_BAD_INDEX;
    // A fixed-size field accepts only replacements of exactly itemSize bytes; variable-size items
    // may grow or shrink.
    if (field->fixedSize && (numBytes < 0 || size_t(numBytes) != field->itemSize))
        return B_BAD_VALUE;
    std::vector<uint8> storage;
    uint8 depth = 0;
    // Uses the field's own type, so ReplaceData called with B_ANY_TYPE still checks and
    // canonicalizes according to what the field holds.
    status_t status = PrepareItem(field->type, data, numBytes, &storage, &depth);
    if (status != B_OK)
        return status;
    // The depth rule from AddItem applies here too, and the canonical form replaces the old item.
    if (field->type == B_MESSAGE_TYPE) {
        if (depth + 1 > kMaxNesting)
            return B_BAD_VALUE;
        field->Replace(index, storage.data(), storage.size(), depth);
    } else {
        // For other types storage is empty, and the caller's bytes are stored as given.
        field->Replace(index, static_cast<const uint8*>(data), size_t(numBytes), 0);
    }
    return B_OK;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
    return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // As with AddString, the terminating NUL is part of the item.
    return ReplaceData(name, B_STRING_TYPE, index, string, ssize_t(strlen(string) + 1));
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
    return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
    uint8 byte = value ? 1 : 0;
    return ReplaceData(name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplaceInt8(const char* name, int8 value)
{
    // Like ReplaceInt64, ReplaceFloat, ReplaceDouble, ReplacePoint, ReplaceRect and ReplaceRef,
    // this replaces only item 0, passing the value's bytes in host order.
    return ReplaceData(name, B_INT8_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
    return ReplaceInt32(name, 0, value);
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
    return ReplaceData(name, B_INT32_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
    return ReplaceData(name, B_INT64_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
    return ReplaceData(name, B_FLOAT_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceDouble(const char* name, double value)
{
    return ReplaceData(name, B_DOUBLE_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
    std::vector<uint8> bytes = PointBytes(point);
    return ReplaceData(name, B_POINT_TYPE, 0, bytes.data(), ssize_t(bytes.size()));
}

status_t BMessage::ReplaceRect(const char* name, BRect rect)
{
    std::vector<uint8> bytes = RectBytes(rect);
    return ReplaceData(name, B_RECT_TYPE, 0, bytes.data(), ssize_t(bytes.size()));
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    std::vector<uint8> bytes = ref->Flatten();
    return ReplaceData(name, B_REF_TYPE, 0, bytes.data(), ssize_t(bytes.size()));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
    if (message == nullptr || message->Depth() + 1 > kMaxNesting)
        return B_BAD_VALUE;
    std::vector<uint8> bytes;
    status_t status = message->Flatten(&bytes);
    if (status != B_OK)
        return status;
    return ReplaceData(name, B_MESSAGE_TYPE, index, bytes.data(), ssize_t(bytes.size()));
}

// ---------------------------------------------------------------------------------------
// Has, remove, typed reading

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    const uint8* bytes = nullptr;
    size_t size = 0;
    // The item pointer and size are fetched only because FindItem requires them, then discarded.
    return FindItem(name, type, index, nullptr, &bytes, &size) == B_OK;
}

bool BMessage::HasString(const char* name, int32 index) const
{
    return HasData(name, B_STRING_TYPE, index);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
    return HasData(name, B_BOOL_TYPE, index);
}

bool BMessage::HasInt8(const char* name, int32 index) const
{
    return HasData(name, B_INT8_TYPE, index);
}

bool BMessage::HasInt32(const char* name, int32 index) const
{
    return HasData(name, B_INT32_TYPE, index);
}

bool BMessage::HasInt64(const char* name, int32 index) const
{
    return HasData(name, B_INT64_TYPE, index);
}

bool BMessage::HasFloat(const char* name, int32 index) const
{
    return HasData(name, B_FLOAT_TYPE, index);
}

bool BMessage::HasDouble(const char* name, int32 index) const
{
    return HasData(name, B_DOUBLE_TYPE, index);
}

bool BMessage::HasPoint(const char* name, int32 index) const
{
    return HasData(name, B_POINT_TYPE, index);
}

bool BMessage::HasRect(const char* name, int32 index) const
{
    return HasData(name, B_RECT_TYPE, index);
}

bool BMessage::HasRef(const char* name, int32 index) const
{
    return HasData(name, B_REF_TYPE, index);
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
    return HasData(name, B_MESSAGE_TYPE, index);
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    // Searches fFields directly rather than through fIndex, because erasing a field needs its
    // position in the vector.
    for (auto it = fFields.begin(); it != fFields.end(); ++it) {
        Field& field = **it;
        if (field.name != name)
            continue;
        if (index < 0 || index >= field.Count())
            return B_BAD_INDEX;
        // Removing a field's only item removes the whole field, so no field is left with zero
        // items. The index entry is erased while the field whose name serves as the key still
        // exists.
        if (field.Count() == 1) {
            fIndex.erase(field.name);
            fFields.erase(it);
        } else
            field.Remove(index);
        return B_OK;
    }
    return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveName(const char* name)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    for (auto it = fFields.begin(); it != fFields.end(); ++it) {
        if ((*it)->name == name) {
            // Same order as in RemoveData: the index entry goes first, then the Field it points
            // to.
            fIndex.erase((*it)->name);
            fFields.erase(it);
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

bool BMessage::GetBool(const char* name, bool fallback) const
{
    // Any lookup failure, whether a missing name, another type or another item size, yields the
    // fallback.
    bool value = fallback;
    return FindBool(name, &value) == B_OK ? value : fallback;
}

int8 BMessage::GetInt8(const char* name, int8 fallback) const
{
    int8 value = fallback;
    return FindInt8(name, &value) == B_OK ? value : fallback;
}

int32 BMessage::GetInt32(const char* name, int32 fallback) const
{
    int32 value = fallback;
    return FindInt32(name, &value) == B_OK ? value : fallback;
}

int64 BMessage::GetInt64(const char* name, int64 fallback) const
{
    int64 value = fallback;
    return FindInt64(name, &value) == B_OK ? value : fallback;
}

double BMessage::GetDouble(const char* name, double fallback) const
{
    double value = fallback;
    return FindDouble(name, &value) == B_OK ? value : fallback;
}

float BMessage::GetFloat(const char* name, float fallback) const
{
    float value = fallback;
    return FindFloat(name, &value) == B_OK ? value : fallback;
}

std::string BMessage::GetString(const char* name, const char* fallback) const
{
    return GetString(name, 0, fallback);
}

std::string BMessage::GetString(const char* name, int32 index, const char* fallback) const
{
    const char* text = nullptr;
    if (FindString(name, index, &text) == B_OK)
        return text;
    // A null fallback gives an empty string. The result is a copy, so it stays valid when the
    // message changes.
    return fallback != nullptr ? fallback : "";
}

// ---------------------------------------------------------------------------------------
// Flattening

namespace
{

// When the count and the data length are both at most 255, they fit in one byte each and the field
// uses the mini form; a single item of 300 bytes needs the full form.
bool UsesMiniForm(size_t count, size_t dataLength)
{
    return count <= 255 && dataLength <= 255;
}

// Writes a flattened message into a buffer known to be large enough.
class FlatWriter
{
public:
    explicit FlatWriter(uint8* out) : fOut(out) {}

    // Nothing here is bounds-checked; Flatten checks the buffer against FlattenedSize before
    // writing.
    void Put8(uint8 value) { fOut[fPos++] = value; }
    void Put32(uint32 value)
    {
        WriteLE32(fOut + fPos, value);
        fPos += 4;
    }
    // A count or length: one byte in the mini form, four otherwise.
    void PutLength(size_t value, bool mini)
    {
        if (mini)
            Put8(uint8(value));
        else
            Put32(uint32(value));
    }
    // An empty source is skipped, so memcpy is never handed an empty vector's data pointer, which
    // may be null.
    void PutBytes(const uint8* bytes, size_t length)
    {
        if (length > 0)
            memcpy(fOut + fPos, bytes, length);
        fPos += length;
    }
    // Padding is written as zeros, so the same content always flattens to the same bytes.
    void PutZeros(size_t length)
    {
        memset(fOut + fPos, 0, length);
        fPos += length;
    }
    size_t Position() const { return fPos; }

private:
    uint8* const fOut;
    size_t fPos = 0;
};

} // namespace

// Must agree byte for byte with what Flatten writes; Flatten compares its final position with this
// value.
ssize_t BMessage::FlattenedSize() const
{
    // Starts with the header plus the zero byte that ends the field list.
    size_t total = kHeaderSize + 1;
    for (const auto& field : fFields) {
        size_t count = size_t(field->Count());
        size_t dataLength = field->FlatDataLength();
        bool mini = UsesMiniForm(count, dataLength);
        // Each field adds a flags byte, the type, the count (left out for a single item), the data
        // length, a name-length byte, the name and the data area. A single int32 named "x" takes
        // 1+4+0+1+1+1+4 = 12 bytes, so a message holding only that field flattens to 18+12 = 30
        // bytes.
        total += 1 + 4 + (count == 1 ? 0 : (mini ? 1 : 4)) + (mini ? 1 : 4) + 1 +
                 field->name.size() + dataLength;
    }
    return ssize_t(total);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
    ssize_t needed = FlattenedSize();
    // The header stores the size in 32 bits, so larger messages are refused.
    if (size_t(needed) > kMaxFlatSize)
        return B_BAD_VALUE;
    if (buffer == nullptr || size < needed)
        return B_BAD_VALUE;

    uint8* out = reinterpret_cast<uint8*>(buffer);
    FlatWriter writer(out);
    // Written through WriteLE32, so reading this word back with ReadLE32 matches kFormatLittle and
    // marks the message as little-endian.
    writer.Put32(kFormatLittle);
    writer.Put32(0); // checksum, filled in once the header is complete
    writer.Put32(uint32(needed));
    writer.Put32(what);
    writer.Put8(kHeaderFlags);
    // The checksum covers the size, what and flags bytes (offsets 8 to 16) and goes into the four
    // bytes reserved before them.
    WriteLE32(out + 4, HeaderChecksum(out + 8, kHeaderSize - 8));

    for (const auto& field : fFields) {
        int32 count = field->Count();
        size_t dataLength = field->FlatDataLength();
        bool mini = UsesMiniForm(size_t(count), dataLength);
        // Every field carries kFieldValid, so ReadField never mistakes its flags byte for the end
        // marker.
        uint8 flags = kFieldValid;
        if (mini)
            flags |= kFieldMini;
        if (field->fixedSize)
            flags |= kFieldFixed;
        if (count == 1)
            flags |= kFieldSingle;
        writer.Put8(flags);
        writer.Put32(field->type);
        // The count is left out for a single item, matching the kFieldSingle flag.
        if (count != 1)
            writer.PutLength(size_t(count), mini);
        writer.PutLength(dataLength, mini);
        writer.Put8(uint8(field->name.size()));
        writer.PutBytes(reinterpret_cast<const uint8*>(field->name.data()), field->name.size());
        // Fixed-size items go out as one block, with no prefixes or padding.
        if (field->fixedSize) {
            writer.PutBytes(field->data.data(), field->data.size());
            continue;
        }
        for (int32 i = 0; i < count; i++) {
            size_t length = field->ItemSize(i);
            writer.Put32(uint32(length));
            writer.PutBytes(field->ItemData(i), length);
            // Pads each item to PaddedItemSize; a 5-byte item is followed by 7 zero bytes to reach
            // 16.
            writer.PutZeros(PaddedItemSize(length) - 4 - length);
        }
    }
    // The end marker: a flags byte without kFieldValid.
    writer.Put8(0);
    // B_ERROR is returned when the bytes written differ from FlattenedSize, whose value the header
    // already carries.
    return writer.Position() == size_t(needed) ? B_OK : B_ERROR;
}

status_t BMessage::Flatten(std::vector<uint8>* bytes) const
{
    if (bytes == nullptr)
        return B_BAD_VALUE;
    // The size is computed before allocating, so an oversized message fails without allocating.
    ssize_t size = FlattenedSize();
    if (size_t(size) > kMaxFlatSize)
        return B_BAD_VALUE;
    std::vector<uint8> result(static_cast<size_t>(size));
    status_t status = Flatten(reinterpret_cast<char*>(result.data()), size);
    // *bytes changes only on success.
    if (status == B_OK)
        *bytes = std::move(result);
    return status;
}

std::vector<uint8> BMessage::Flatten() const
{
    std::vector<uint8> bytes;
    // The status is dropped; any failure yields an empty vector.
    Flatten(&bytes);
    return bytes;
}

// ---------------------------------------------------------------------------------------
// Unflattening

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
    // A null buffer is accepted only with zero size, and a zero size is never a message.
    if (size < 0 || (buffer == nullptr && size > 0))
        return B_BAD_VALUE;
    if (size == 0)
        return B_NOT_A_MESSAGE;
    // Parsing into a separate message means this one keeps its fields and what code when parsing
    // fails.
    BMessage parsed;
    int depth = 0;
    status_t status =
        Parse(reinterpret_cast<const uint8*>(buffer), size_t(size), 1, &parsed, &depth);
    if (status != B_OK)
        return status;
    *this = std::move(parsed);
    return B_OK;
}

status_t BMessage::Unflatten(const std::vector<uint8>& bytes)
{
    return Unflatten(reinterpret_cast<const char*>(bytes.data()), ssize_t(bytes.size()));
}

namespace
{

// Reads a flattened message's numbers in the byte order it was written in, and refuses
// to read past its end.
class FlatReader
{
public:
    FlatReader(const uint8* bytes, size_t size, bool big) : fBytes(bytes), fSize(size), fBig(big)
    {
    }

    // Reads from any pointer without bounds checks; ReadHeader and ParseItems check the lengths
    // before calling it, whereas the Take methods check for themselves.
    uint32 Read32(const uint8* p) const { return fBig ? ReadBE32(p) : ReadLE32(p); }
    bool Big() const { return fBig; }
    size_t Remaining() const { return fSize - fPos; }
    size_t Position() const { return fPos; }
    void SetPosition(size_t position) { fPos = position; }

    bool Take8(uint8* value)
    {
        if (Remaining() < 1)
            return false;
        *value = fBytes[fPos++];
        return true;
    }
    bool Take32(uint32* value)
    {
        if (Remaining() < 4)
            return false;
        *value = Read32(fBytes + fPos);
        fPos += 4;
        return true;
    }
    // A count or length: one unsigned byte in the mini form, a signed 32-bit number
    // otherwise.
    bool TakeLength(bool mini, int64* value)
    {
        uint8 small = 0;
        uint32 large = 0;
        // A mini length is one unsigned byte (0 to 255). A full length is read as signed, so
        // 0xFFFFFFFF becomes -1 and ReadField's checks refuse it.
        if (mini ? !Take8(&small) : !Take32(&large))
            return false;
        *value = mini ? int64(small) : int64(int32(large));
        return true;
    }
    // The next `length` bytes, or null when fewer are left.
    const uint8* TakeBytes(size_t length)
    {
        // On failure, the position does not advance.
        if (Remaining() < length)
            return nullptr;
        const uint8* start = fBytes + fPos;
        fPos += length;
        return start;
    }

private:
    const uint8* const fBytes;
    const size_t fSize;
    const bool fBig;
    size_t fPos = 0;
};

// One field's header as flattened, and where its data area lies.
struct FlatField {
    uint8 flags = 0;
    type_code type = 0;
    // Defaults to 1 for fields flagged single, which store no count.
    int64 count = 1;
    std::string name;
    // Points into the input buffer being parsed and is valid only as long as that buffer is.
    const uint8* area = nullptr;
    size_t areaLength = 0;
};

// Reads the message header: its byte order, checksum and size; leaves the reader after it.
status_t ReadHeader(const uint8* bytes, size_t size, uint32* what, std::optional<FlatReader>* out)
{
    // The format word alone decides the byte order of every number that follows, including the
    // checksum, size and what code.
    if (size < 4)
        return B_NOT_A_MESSAGE;
    // Read little-endian: a little-endian writer's format word matches kFormatLittle, and a
    // big-endian writer's matches kFormatBig.
    uint32 magic = ReadLE32(bytes);
    if (magic != kFormatLittle && magic != kFormatBig)
        return B_NOT_A_MESSAGE;
    FlatReader reader(bytes, size, magic == kFormatBig);
    if (size < kHeaderSize)
        return B_NOT_A_MESSAGE;
    // The header flags are a single byte, so they are read without regard to byte order.
    uint8 headerFlags = bytes[16];
    // Optional target data (4 bytes) and reply data (16 bytes) extend the header. Their contents
    // are skipped but covered by the checksum.
    size_t headerEnd = kHeaderSize + ((headerFlags & kHeaderHasTarget) ? 4 : 0) +
                       ((headerFlags & kHeaderHasReply) ? 16 : 0);
    if (size < headerEnd)
        return B_NOT_A_MESSAGE;
    // A checksum mismatch is reported as B_NOT_A_MESSAGE, like a wrong format word, while a size
    // mismatch below gives B_BAD_DATA.
    if (reader.Read32(bytes + 4) != HeaderChecksum(bytes + 8, headerEnd - 8))
        return B_NOT_A_MESSAGE;
    // The stored size must equal the buffer length exactly, so trailing or missing bytes are
    // refused.
    if (reader.Read32(bytes + 8) != size)
        return B_BAD_DATA;
    *what = reader.Read32(bytes + 12);
    // Leaves the reader at the first field record.
    reader.SetPosition(headerEnd);
    out->emplace(reader);
    return B_OK;
}

// Reads the next field's header and data area; false at the end marker, B_BAD_DATA in
// *status when the field runs past the message or is malformed.
bool ReadField(FlatReader& reader, FlatField* field, status_t* status)
{
    *status = B_BAD_DATA;
    // Running out of input before the end marker is malformed, hence the B_BAD_DATA preset.
    if (!reader.Take8(&field->flags))
        return false;
    // A flags byte without kFieldValid ends the field list normally.
    if (!(field->flags & kFieldValid)) {
        *status = B_OK;
        return false;
    }
    const bool mini = field->flags & kFieldMini;
    int64 dataLength = 0;
    uint8 nameLength = 0;
    if (!reader.Take32(&field->type))
        return false;
    // Single fields keep the default count of 1.
    if (!(field->flags & kFieldSingle) && !reader.TakeLength(mini, &field->count))
        return false;
    if (!reader.TakeLength(mini, &dataLength))
        return false;
    // Zero or negative counts and lengths are refused, and so is a data area shorter than the
    // count, since every item takes at least one byte.
    if (field->count <= 0 || dataLength <= 0 || dataLength < field->count)
        return false;
    if (!reader.Take8(&nameLength))
        return false;
    // Both the name and the data area must lie wholly inside the message.
    const uint8* name = reader.TakeBytes(nameLength);
    if (name == nullptr)
        return false;
    field->name.assign(reinterpret_cast<const char*>(name), nameLength);
    field->areaLength = size_t(dataLength);
    field->area = reader.TakeBytes(field->areaLength);
    // Names are C strings to every caller, so a NUL inside one is malformed.
    return field->area != nullptr && field->name.find('\0') == std::string::npos;
}

} // namespace

// Reads one flattened message that must fill `size` bytes exactly into `out` (a fresh
// message). `level` is this message's nesting level, 1 for the outermost; `depth` receives
// how many levels the message spans itself.
status_t BMessage::Parse(const uint8* bytes, size_t size, int level, BMessage* out, int* depth)
{
    // Bounds the recursion through AddParsedItem, which calls Parse with level + 1 for each nested
    // message.
    if (level > kMaxNesting)
        return B_BAD_DATA;
    std::optional<FlatReader> reader;
    status_t status = ReadHeader(bytes, size, &out->what, &reader);
    if (status != B_OK)
        return status;
    FlatField flat;
    while (ReadField(*reader, &flat, &status)) {
        // Duplicate field names are refused, since the index holds one field per name.
        if (out->fIndex.count(flat.name) != 0)
            return B_BAD_DATA;
        auto field = std::make_unique<Field>();
        field->name = flat.name;
        field->type = flat.type;
        // Message items stay variable-size even when flagged fixed, as in AddItem; ParseItems is
        // still passed the flag and cuts such an area by stride.
        field->fixedSize = (flat.flags & kFieldFixed) && flat.type != B_MESSAGE_TYPE;
        // The field joins the message only after all its items have parsed, so a failing field is
        // never added.
        status = ParseItems(flat.area, flat.areaLength, size_t(flat.count),
                            flat.flags & kFieldFixed, reader->Big(), level, field.get());
        if (status != B_OK)
            return status;
        out->fIndex.emplace(field->name, field.get());
        out->fFields.push_back(std::move(field));
        flat = FlatField();
    }
    // Anything after the end marker, or a failed field read, makes the whole message malformed.
    if (status != B_OK || reader->Remaining() != 0)
        return B_BAD_DATA;
    *depth = out->Depth();
    return B_OK;
}

status_t BMessage::ParseItems(const uint8* area, size_t areaLength, size_t itemCount, bool fixed,
                              bool big, int level, Field* field)
{
    // Cuts the data area into items, by stride or by length prefixes.
    const FlatReader numbers(area, areaLength, big);
    // A fixed area must divide evenly: 12 bytes for 3 items give a stride of 4. A variable area
    // needs at least a 4-byte prefix per item, so 16 bytes can hold at most 4 items.
    size_t stride = 0;
    if (fixed) {
        if (areaLength % itemCount != 0)
            return B_BAD_DATA;
        stride = areaLength / itemCount;
    } else if (itemCount > areaLength / 4) {
        return B_BAD_DATA;
    }
    // Fixed items are copied in one block and swapped in place afterwards, while variable-size
    // items are appended one by one, so only their storage is reserved. Message fields get
    // neither, because their items are re-flattened and can change size.
    if (field->fixedSize) {
        field->itemSize = stride;
        field->data.assign(area, area + areaLength);
    } else if (field->type != B_MESSAGE_TYPE) {
        field->data.reserve(areaLength);
        field->ends.reserve(itemCount);
    }
    size_t offset = 0;
    for (size_t i = 0; i < itemCount; i++) {
        size_t itemStart = offset;
        size_t itemLength = stride;
        if (fixed) {
            offset += stride;
        } else {
            // There must be room left for a length prefix.
            if (areaLength - offset < 4)
                return B_BAD_DATA;
            // The prefix is read in the message's byte order.
            int32 length = int32(numbers.Read32(area + offset));
            // The item must fit in the bytes that follow its prefix.
            if (length < 0 || size_t(length) > areaLength - offset - 4)
                return B_BAD_DATA;
            itemStart = offset + 4;
            itemLength = size_t(length);
            // The last item's padding may be missing; it must never run past the area.
            offset += std::min(PaddedItemSize(itemLength), areaLength - offset);
        }
        status_t status = AddParsedItem(area + itemStart, itemLength, i, big, level, field);
        if (status != B_OK)
            return status;
    }
    // With items of 5 and 3 bytes, the offset advances by 16 and then 8, so the area must be
    // exactly 24 bytes, or 23 when the last padding byte is missing.
    return offset == areaLength ? B_OK : B_BAD_DATA;
}

status_t BMessage::AddParsedItem(const uint8* bytes, size_t length, size_t index, bool big,
                                 int level, Field* field)
{
    const type_code type = field->type;
    // Nested messages are parsed one level deeper and re-flattened, which converts a big-endian
    // nested message to little-endian and yields its depth.
    if (type == B_MESSAGE_TYPE) {
        BMessage nested;
        int nestedDepth = 0;
        if (Parse(bytes, length, level + 1, &nested, &nestedDepth) != B_OK)
            return B_BAD_DATA;
        std::vector<uint8> canonical;
        status_t status = nested.Flatten(&canonical);
        if (status != B_OK)
            return status;
        field->Append(canonical.data(), canonical.size(), uint8(nestedDepth));
        return B_OK;
    }
    uint8* item;
    if (field->fixedSize) {
        // Fixed items were copied with the whole area; this one lies where it lay there.
        item = field->data.data() + index * field->itemSize;
    } else {
        // The item is appended first, so the swap and check below work on the stored copy, not on
        // the input.
        field->Append(bytes, length, 0);
        item = field->data.data() + field->data.size() - length;
    }
    // Swapping comes before the check, so refs are decoded from host-order bytes.
    if (big)
        SwapItem(type, item, length);
    // A failure here fails the whole parse, and Unflatten then leaves its target unchanged.
    return ItemIsWellFormed(type, item, length) ? B_OK : B_BAD_DATA;
}

// ---------------------------------------------------------------------------------------
// Printing

void BMessage::PrintToStream() const
{
    // Prints to stdout without indentation.
    PrintToStream(stdout, 0);
}

namespace
{

// An item's bytes as a value of T, zero-filled when it is shorter.
template <typename T> T ItemValue(const uint8* item, size_t size)
{
    // Copies with memcpy, so no aligned read is needed from item, which may sit at any offset in
    // the field's data.
    T value{};
    memcpy(&value, item, std::min(size, sizeof(value)));
    return value;
}

// Prints a number item of its type's exact size; false for other types and sizes.
bool PrintNumber(FILE* stream, type_code type, const uint8* item, size_t size)
{
    // Each number type is printed only when the item's size matches its own; an int32 item of 2
    // bytes falls through to the hex dump.
    if (type == B_INT8_TYPE && size == 1) {
        fprintf(stream, "0x%02x (%d)\n", unsigned(uint8(item[0])), int(int8(item[0])));
    } else if (type == B_INT16_TYPE && size == 2) {
        const int16 value = ItemValue<int16>(item, size);
        fprintf(stream, "0x%04x (%d)\n", unsigned(uint16(value)), int(value));
    } else if ((type == B_INT32_TYPE || type == B_UINT32_TYPE) && size == 4) {
        const uint32 value = ItemValue<uint32>(item, size);
        fprintf(stream, "0x%08" PRIx32 " (%" PRId32 ", or %" PRIu32 ")\n", value, int32(value),
                value);
    } else if (type == B_INT64_TYPE && size == 8) {
        fprintf(stream, "0x%016" PRIx64 " (%" PRId64 ")\n", ItemValue<uint64>(item, size),
                ItemValue<int64>(item, size));
    } else if (type == B_FLOAT_TYPE && size == 4) {
        fprintf(stream, "%.6g\n", double(ItemValue<float>(item, size)));
    } else if (type == B_DOUBLE_TYPE && size == 8) {
        fprintf(stream, "%.10g\n", ItemValue<double>(item, size));
    } else {
        return false;
    }
    return true;
}

// Prints a point, rectangle, reference or nested message item that is well formed; false
// for other types and for malformed items.
bool PrintShape(FILE* stream, type_code type, const uint8* item, size_t size, int indent)
{
    float v[4];
    // The floats are copied into v with memcpy since item may not be aligned; only the 8-byte and
    // 16-byte forms are printed as shapes.
    if (type == B_POINT_TYPE && size == 8) {
        memcpy(v, item, 2 * sizeof(float));
        fprintf(stream, "BPoint(x:%.1f, y:%.1f)\n", double(v[0]), double(v[1]));
        return true;
    }
    if (type == B_RECT_TYPE && size == 16) {
        memcpy(v, item, sizeof(v));
        fprintf(stream, "BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", double(v[0]), double(v[1]),
                double(v[2]), double(v[3]));
        return true;
    }
    // A ref is printed only when it decodes, with its name escaped like a string.
    entry_ref ref;
    if (type == B_REF_TYPE && entry_ref::Unflatten(item, size, &ref) == B_OK) {
        fprintf(stream, "device=%" PRId32 ", directory=%" PRId64 ", name=\"", ref.device,
                ref.directory);
        PrintEscaped(stream, ref.name.data(), ref.name.size());
        fputs("\"\n", stream);
        return true;
    }
    // A nested message that parses is printed in full, with its entries indented four more spaces.
    BMessage nested;
    if (type == B_MESSAGE_TYPE &&
        nested.Unflatten(reinterpret_cast<const char*>(item), ssize_t(size)) == B_OK) {
        nested.PrintToStream(stream, indent + 4);
        return true;
    }
    return false;
}

// Prints one item's value and ends its line; opaque or malformed data as its first bytes
// in hexadecimal.
void PrintItem(FILE* stream, type_code type, const uint8* item, size_t size, int indent)
{
    if (type == B_STRING_TYPE) {
        fputc('"', stream);
        // The last byte, normally the terminating NUL, is not printed, and an empty item prints as
        // "".
        PrintEscaped(stream, reinterpret_cast<const char*>(item), size > 0 ? size - 1 : 0);
        fputs("\"\n", stream);
        return;
    }
    if (type == B_BOOL_TYPE) {
        fputs(size > 0 && item[0] != 0 ? "TRUE\n" : "FALSE\n", stream);
        return;
    }
    if (PrintNumber(stream, type, item, size) || PrintShape(stream, type, item, size, indent))
        return;
    // Any other item shows at most its first 16 bytes in hex, followed by "..." when there are
    // more.
    size_t shown = std::min<size_t>(size, 16);
    for (size_t b = 0; b < shown; b++)
        fprintf(stream, "%02x ", unsigned(item[b]));
    fputs(size > shown ? "...\n" : "\n", stream);
}

} // namespace

void BMessage::PrintToStream(FILE* stream, int indent) const
{
    if (stream == nullptr)
        return;
    // A negative indent is treated as 0.
    std::string pad(size_t(std::max(indent, 0)), ' ');
    fprintf(stream, "BMessage: what = %s (0x%" PRIx32 ", or %" PRIu32 ")\n", CodeText(what).c_str(),
            what, what);
    for (const auto& field : fFields) {
        // A type that is not four printable characters is shown as 0x followed by eight hex
        // digits.
        std::string typeText = CodeText(field->type);
        if (typeText.empty()) {
            char hex[16];
            snprintf(hex, sizeof(hex), "0x%08" PRIx32, field->type);
            typeText = hex;
        }
        int32 count = field->Count();
        // Each item gets its own line with the field name right-aligned in 14 columns, the type,
        // the item count, the size and the index.
        for (int32 i = 0; i < count; i++) {
            size_t size = field->ItemSize(i);
            fprintf(stream,
                    "%s    entry %14s, type='%s', c=%" PRId32 ", size=%3zu, data[%" PRId32 "]: ",
                    pad.c_str(), field->name.c_str(), typeText.c_str(), count, size, i);
            PrintItem(stream, field->type, field->ItemData(i), size, indent);
        }
    }
}
