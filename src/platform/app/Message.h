// BMessage: a command code plus typed, named, multi-valued fields kept in insertion
// order, flattened in the BeOS R5 little-endian format so that stored configurations
// written by other tools load. A BMessage is a value: copying copies every field.
// Not thread-safe; one thread at a time may use a given message.
#pragma once

#include "EntryRef.h"
#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"
#include "TypeConstants.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// BPoint and BRect are plain inline values of Point.h and Rect.h.

class BMessage
{
public:
    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    BMessage(BMessage&& other) noexcept;
    BMessage& operator=(BMessage&& other) noexcept;
    virtual ~BMessage();

    uint32 what = 0;

    // Field facts. GetInfo by name reports the type and count of that field; by type and
    // index it walks the fields of a type (B_ANY_TYPE for all) in insertion order.
    status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
    status_t GetInfo(const char* name, type_code* type, bool* fixedSize) const;
    status_t GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
                     int32* count = nullptr) const;
    int32 CountNames(type_code type) const;
    bool IsEmpty() const;
    status_t MakeEmpty();
    bool HasSameData(const BMessage& other) const; // same fields, types and values, in any order
    bool operator==(const BMessage& other) const
    {
        return what == other.what && HasSameData(other);
    }

    // Adders: a name holds one field of one type; adding a value of another type under
    // an existing name is B_BAD_TYPE.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                     bool isFixedSize = true, int32 count = 1);
    status_t AddString(const char* name, const char* string);
    status_t AddString(const char* name, const std::string& string);
    status_t AddBool(const char* name, bool value);
    status_t AddInt8(const char* name, int8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddUInt32(const char* name, uint32 value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddPoint(const char* name, BPoint point);
    status_t AddRect(const char* name, BRect rect);
    status_t AddRef(const char* name, const entry_ref* ref);
    status_t AddMessage(const char* name, const BMessage* message);

    // Finders: B_NAME_NOT_FOUND for a missing name, B_BAD_TYPE for another type,
    // B_BAD_INDEX past the last value. Out values are untouched on failure.
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
    status_t FindString(const char* name, const char** string) const;
    status_t FindString(const char* name, int32 index, const char** string) const;
    status_t FindString(const char* name, std::string* string) const;
    status_t FindString(const char* name, int32 index, std::string* string) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindInt8(const char* name, int8* value) const;
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindInt16(const char* name, int16* value) const;
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindUInt32(const char* name, uint32* value) const;
    status_t FindUInt32(const char* name, int32 index, uint32* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindPoint(const char* name, BPoint* point) const;
    status_t FindPoint(const char* name, int32 index, BPoint* point) const;
    status_t FindRect(const char* name, BRect* rect) const;
    status_t FindRect(const char* name, int32 index, BRect* rect) const;
    status_t FindRef(const char* name, entry_ref* ref) const;
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindMessage(const char* name, BMessage* message) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;

    // Replacers change the value at an index of an existing field of the same type.
    status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
                         ssize_t numBytes);
    status_t ReplaceString(const char* name, const char* string);
    status_t ReplaceString(const char* name, int32 index, const char* string);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceBool(const char* name, int32 index, bool value);
    status_t ReplaceInt8(const char* name, int8 value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceDouble(const char* name, double value);
    status_t ReplacePoint(const char* name, BPoint point);
    status_t ReplaceRect(const char* name, BRect rect);
    status_t ReplaceRef(const char* name, const entry_ref* ref);
    status_t ReplaceMessage(const char* name, const BMessage* message);
    status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);

    // Has: whether the value at the index exists with that type.
    bool HasData(const char* name, type_code type, int32 index = 0) const;
    bool HasString(const char* name, int32 index = 0) const;
    bool HasBool(const char* name, int32 index = 0) const;
    bool HasInt8(const char* name, int32 index = 0) const;
    bool HasInt32(const char* name, int32 index = 0) const;
    bool HasInt64(const char* name, int32 index = 0) const;
    bool HasFloat(const char* name, int32 index = 0) const;
    bool HasDouble(const char* name, int32 index = 0) const;
    bool HasPoint(const char* name, int32 index = 0) const;
    bool HasRect(const char* name, int32 index = 0) const;
    bool HasRef(const char* name, int32 index = 0) const;
    bool HasMessage(const char* name, int32 index = 0) const;

    // Removing the last value of a field removes the field.
    status_t RemoveData(const char* name, int32 index = 0);
    status_t RemoveName(const char* name);

    // Typed reading with the configuration's defaults: a missing or mistyped key reads
    // as false, zero or no text.
    bool GetBool(const char* name, bool fallback = false) const;
    int8 GetInt8(const char* name, int8 fallback = 0) const;
    int32 GetInt32(const char* name, int32 fallback = 0) const;
    int64 GetInt64(const char* name, int64 fallback = 0) const;
    double GetDouble(const char* name, double fallback = 0) const;
    float GetFloat(const char* name, float fallback = 0) const;
    std::string GetString(const char* name, const char* fallback = "") const;
    std::string GetString(const char* name, int32 index, const char* fallback) const;

    // R5 flattened form ("FOB1", little-endian, mini fields where they fit).
    ssize_t FlattenedSize() const;
    status_t Flatten(char* buffer, ssize_t size) const;
    status_t Flatten(std::vector<uint8>* bytes) const;
    std::vector<uint8> Flatten() const;
    // Replaces this message with the one in the bytes. Malformed, truncated or hostile
    // bytes give B_NOT_A_MESSAGE / B_BAD_DATA and leave this message unchanged; nesting
    // deeper than kMaxNesting is refused. Accepts mini and long fields, FOB1 and 1BOF.
    status_t Unflatten(const char* buffer, ssize_t size);
    status_t Unflatten(const std::vector<uint8>& bytes);

    static constexpr int kMaxNesting = 64;

    // Human-readable dump on standard output (or the given stream), nested messages
    // indented, as BeOS's PrintToStream.
    virtual void PrintToStream() const;
    void PrintToStream(FILE* stream, int indent = 0) const;

private:
    struct Field;
    Field* FindField(const char* name) const;
    status_t FindItem(const char* name, type_code type, int32 index, const Field** field,
                      const uint8** data, size_t* size) const;
    status_t FindFixed(const char* name, type_code type, int32 index, void* out, size_t size) const;
    status_t AddItem(const char* name, type_code type, const void* data, ssize_t numBytes,
                     bool isFixedSize);
    int Depth() const;
    static status_t PrepareItem(type_code type, const void* data, ssize_t numBytes,
                                std::vector<uint8>* storage, uint8* depth);
    static status_t Parse(const uint8* bytes, size_t size, int level, BMessage* out, int* depth);
    // Cuts a field's flattened data area into its items (by stride when fixed, else by
    // length prefixes) and adds them to field.
    static status_t ParseItems(const uint8* area, size_t areaLength, size_t itemCount, bool fixed,
                               bool big, int level, Field* field);
    // Adds the item at index of a field being read: a nested message in its canonical form,
    // other data in this host's byte order; B_BAD_DATA when it is malformed.
    static status_t AddParsedItem(const uint8* bytes, size_t length, size_t index, bool big,
                                  int level, Field* field);

    std::vector<std::unique_ptr<Field>> fFields;         // in insertion order
    std::unordered_map<std::string_view, Field*> fIndex; // by name; keys view the fields' names
};
