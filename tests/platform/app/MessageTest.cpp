/*
 * Exercises BMessage's flattened format and field API with googletest: it compares output byte for
 * byte against hex fixtures, round-trips messages through Flatten and Unflatten, and feeds in
 * malformed buffers that must be refused. Helpers in the anonymous namespace turn hex text into
 * bytes, hand-assemble headers and field records with a computed checksum, and build a message
 * holding every supported type, nested to any depth. Rejection tests share one rule through
 * ExpectRejected: a failed Unflatten must return an error and leave a previously filled Sentinel
 * message unchanged. Later tests cover errors from typed add, find, replace and remove, equality
 * and copying, the text dump, and seed files read from the source tree.
 */
#include "Message.h"

#include "Scratch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

// Shows messages in assertion failures as their dump.
void PrintTo(const BMessage& message, std::ostream* out)
{
    // googletest picks this overload by argument type. open_memstream grows the buffer as
    // PrintToStream writes, and text and length are valid only after fclose. If the stream cannot
    // be opened, nothing is appended to the failure output.
    char* text = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&text, &length);
    if (stream == nullptr)
        return;
    message.PrintToStream(stream);
    fclose(stream);
    *out << "\n" << std::string(text, length);
    free(text);
}

namespace
{

// Whitespace is dropped first, so a fixture may be split across string literals at any point. Each
// pair of hex digits then becomes one byte, and an odd final digit is ignored because the loop
// needs two. For example, "0F 47" gives {0x0F, 0x47}.
std::vector<uint8> Hex(const char* text)
{
    std::string digits;
    for (const char* c = text; *c != 0; c++) {
        if (!isspace(static_cast<unsigned char>(*c)))
            digits.push_back(*c);
    }
    std::vector<uint8> bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(uint8(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// These are expected flattened bytes, compared with Flatten output and fed to Unflatten. The empty
// message is 18 bytes: the 17-byte header plus the terminator, the same size Compose computes for
// no fields.
const char* const kEmpty = "31 42 4F 46 01 00 00 12 12 00 00 00 00 00 00 00 01 00";

// Holds the same two fields as kAppNameLong in the other record form. The tests require both to
// read as equal messages, and this form to be what Flatten writes.
const char* const kAppNameMini = "31 42 4F 46 01 00 00 38 38 00 00 00 00 00 00 00"
                                 "01 0B 52 54 53 43 08 08 61 70 70 5F 6E 61 6D 65"
                                 "03 00 00 00 45 78 00 00 0F 4C 4F 4F 42 01 07 6F"
                                 "70 74 5F 6C 6F 67 01 00";

const char* const kAppNameLong = "31 42 4F 46 01 00 00 3E 3E 00 00 00 00 00 00 00"
                                 "01 09 52 54 53 43 08 00 00 00 08 61 70 70 5F 6E"
                                 "61 6D 65 03 00 00 00 45 78 00 00 0D 4C 4F 4F 42"
                                 "01 00 00 00 07 6F 70 74 5F 6C 6F 67 01 00";

// Matches the message built with AddRef in WritesAndReadsTheRefsExample.
const char* const kRefsReceived = "31 42 4F 46 60 52 52 78 35 00 00 00 43 52 52 5F"
                                  "01 0B 46 45 52 52 18 04 72 65 66 73 13 00 00 00"
                                  "03 00 00 00 05 1F 0C 00 00 00 00 00 45 78 2E 74"
                                  "78 74 00 00 00";

// Matches the fields that ReadsAndWritesTheBitmapArchive adds, in the same order.
const char* const kBitmapArchive = "31 42 4F 46 01 00 00 98 98 00 00 00 00 00 00 00"
                                   "01 0B 52 54 53 43 10 05 63 6C 61 73 73 08 00 00"
                                   "00 42 42 69 74 6D 61 70 00 00 00 00 00 0F 54 43"
                                   "45 52 10 06 5F 66 72 61 6D 65 00 00 00 00 00 00"
                                   "00 00 00 00 00 40 00 00 80 3F 0F 47 4E 4F 4C 04"
                                   "07 5F 63 73 70 61 63 65 04 00 00 00 0F 47 4E 4F"
                                   "4C 04 08 5F 62 6D 66 6C 61 67 73 00 00 00 00 0F"
                                   "47 4E 4F 4C 04 09 5F 72 6F 77 62 79 74 65 73 04"
                                   "00 00 00 0F 54 57 41 52 08 05 5F 64 61 74 61 00"
                                   "3F FF 00 3F 00 FF 00 00";

// Appends the value least significant byte first, so 0x12345678 becomes 78 56 34 12. Every integer
// the helpers write into headers and records uses this order.
void PutLE32(std::vector<uint8>* out, uint32 value)
{
    for (int i = 0; i < 4; i++)
        out->push_back(uint8(value >> (8 * i)));
}

// Hand-built message: the header around raw field records, with a correct size and
// checksum unless told otherwise.
std::vector<uint8> Compose(const std::vector<uint8>& fields, uint32 what = 0, int32 sizeAdjust = 0)
{
    std::vector<uint8> bytes = {0x31, 0x42, 0x4F, 0x46};
    // The size covers the 17-byte header (fixed leading bytes, checksum, size, what and one flags
    // byte), the fields and the terminator. sizeAdjust skews only the stored value, so 1 makes the
    // header claim one byte more than the buffer holds.
    uint32 size = uint32(17 + fields.size() + 1 + sizeAdjust);
    // Placeholder for the checksum, which is filled in once the size and what bytes exist.
    PutLE32(&bytes, 0);
    PutLE32(&bytes, size);
    PutLE32(&bytes, what);
    bytes.push_back(0x01);
    uint32 sum = 0;
    // The checksum reads bytes 8 to 15 as two big-endian words and then adds the lone flags byte.
    // With no fields, size 18 is stored as 12 00 00 00 and reads as 0x12000000; adding 1 gives
    // 0x12000001, written little-endian at bytes 4 to 7 as 01 00 00 12.
    for (int word = 0; word < 2; word++) {
        const uint8* p = bytes.data() + 8 + 4 * word;
        sum += (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | p[3];
    }
    sum += 0x01;
    for (int i = 0; i < 4; i++)
        bytes[4 + i] = uint8(sum >> (8 * i));
    // The fields follow the header unchanged, then the single zero terminator that the size
    // already counted.
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    bytes.push_back(0x00);
    return bytes;
}

// Long-form field record holding one variable-size item.
std::vector<uint8> VariableField(type_code type, const std::string& name,
                                 const std::vector<uint8>& item)
{
    std::vector<uint8> record = {0x09};
    PutLE32(&record, type);
    // The stride is the 4-byte item length plus the item, rounded up to a multiple of 8. A 3-byte
    // item gives (4 + 3 + 7) & ~7 = 8; a 5-byte item gives 16.
    size_t stride = (4 + item.size() + 7) & ~size_t(7);
    PutLE32(&record, uint32(stride));
    // The name length is a single byte. No count is written, so the record holds exactly one item.
    record.push_back(uint8(name.size()));
    record.insert(record.end(), name.begin(), name.end());
    PutLE32(&record, uint32(item.size()));
    record.insert(record.end(), item.begin(), item.end());
    // Zero padding fills the item out to the stride; for the 3-byte example that is 8 - 4 - 3 = 1
    // byte.
    record.resize(record.size() + stride - 4 - item.size(), 0);
    return record;
}

// A nonempty message with a distinctive what, rebuilt fresh for each comparison. Any partial write
// by a failed Unflatten therefore shows up as inequality.
BMessage Sentinel()
{
    BMessage message(FourCC("sent"));
    message.AddString("keep", "me");
    message.AddInt32("numbers", 7);
    return message;
}

// Unflattening must fail and leave the message exactly as it was.
void ExpectRejected(const std::vector<uint8>& bytes, const char* why)
{
    BMessage message = Sentinel();
    status_t status = message.Unflatten(bytes);
    // Either error code passes, since these tests only require a refusal, not which check refuses.
    EXPECT_TRUE(status == B_NOT_A_MESSAGE || status == B_BAD_DATA) << why << ": " << status;
    EXPECT_EQ(message, Sentinel()) << why;
    EXPECT_EQ(message.what, uint32(FourCC("sent"))) << why;
}

// Adds one or more values of each supported type, including edge cases: an empty string, negative
// zero, an unnamed ref, a zero-length variable item, 300 items in one field, and 300-byte items
// too long for a one-byte length. When level > 0 it also adds two children built at level - 1, so
// level 3 yields 15 messages in all.
BMessage EveryType(int level)
{
    // what differs per depth, so mixing up nested levels breaks equality.
    BMessage message(FourCC("lv00") + uint32(level));
    message.AddString("string", "text");
    message.AddString("string", std::string("second, longer text value"));
    message.AddString("string", "");
    message.AddBool("bool", true);
    message.AddBool("bool", false);
    message.AddInt8("int8", -8);
    message.AddInt16("int16", -1600);
    message.AddInt32("int32", -320000);
    message.AddInt32("int32", 0x7FFFFFFF);
    message.AddInt64("int64", -6400000000LL);
    message.AddUInt32("uint32", 0xFEDCBA98u);
    message.AddDouble("double", 3.25);
    message.AddFloat("float", 1.5f);
    message.AddFloat("float", -0.0f);
    message.AddPoint("point", BPoint(1, 2));
    message.AddRect("rect", BRect(0, 0, 31, 31));
    message.AddRect("rect", BRect(-1, -2, 3, 4));
    entry_ref ref(3, 0x0C1F05, "Ex.txt");
    message.AddRef("refs", &ref);
    entry_ref unnamed(4, 99, nullptr);
    message.AddRef("refs", &unnamed);
    uint8 raw[301];
    for (int i = 0; i < 301; i++)
        raw[i] = uint8(i * 7);
    message.AddData("raw", B_RAW_TYPE, raw, 300);
    message.AddData("raw", B_RAW_TYPE, raw + 1, 300);
    // With false as the last argument, the field takes items of differing size, including the
    // zero-length one on the next line. ReportTypedErrors shows that an empty item is refused
    // without it.
    message.AddData("loose", B_RAW_TYPE, raw, 5, false);
    message.AddData("loose", B_RAW_TYPE, raw, 0, false);
    for (int i = 0; i < 300; i++)
        message.AddInt32("many", i * i);
    if (level > 0) {
        BMessage child = EveryType(level - 1);
        message.AddMessage("child", &child);
        // Changing what after the first add must not alter the stored child; the round-trip test
        // expects only index 1 to read back as twin.
        child.what = FourCC("twin");
        message.AddMessage("child", &child);
    }
    return message;
}

} // namespace

// The empty form is 17 header bytes plus the terminator. Unflattening it into a Sentinel also
// checks that old fields and what are cleared on success.
TEST(MessageFlatten, EmptyMessageIsEighteenBytes)
{
    BMessage message;
    EXPECT_EQ(message.FlattenedSize(), 18);
    EXPECT_EQ(message.Flatten(), Hex(kEmpty));

    BMessage read = Sentinel();
    ASSERT_EQ(read.Unflatten(Hex(kEmpty)), B_OK);
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_EQ(read.what, 0u);
}

TEST(MessageFlatten, WritesMiniFormOfTheWorkedExample)
{
    BMessage message;
    message.AddString("app_name", "Ex");
    message.AddBool("opt_log", true);
    EXPECT_EQ(message.FlattenedSize(), 56);
    EXPECT_EQ(message.Flatten(), Hex(kAppNameMini));

    // Flatten into a caller buffer must refuse a buffer one byte too small and fill exactly
    // FlattenedSize bytes.
    std::vector<uint8> buffer(56);
    EXPECT_EQ(message.Flatten(reinterpret_cast<char*>(buffer.data()), 55), B_BAD_VALUE);
    EXPECT_EQ(message.Flatten(reinterpret_cast<char*>(buffer.data()), 56), B_OK);
    EXPECT_EQ(buffer, Hex(kAppNameMini));

    BMessage read;
    ASSERT_EQ(read.Unflatten(Hex(kAppNameMini)), B_OK);
    EXPECT_EQ(read, message);
    EXPECT_EQ(read.GetString("app_name"), "Ex");
    EXPECT_TRUE(read.GetBool("opt_log"));
}

// The long and mini record forms must read as equal messages, with the bool field reported as
// fixed and the string field as not. Flattening again produces the mini form.
TEST(MessageFlatten, ReadsLongFormAsTheSameMessage)
{
    BMessage mini, longForm;
    ASSERT_EQ(mini.Unflatten(Hex(kAppNameMini)), B_OK);
    ASSERT_EQ(longForm.Unflatten(Hex(kAppNameLong)), B_OK);
    EXPECT_EQ(mini, longForm);
    bool fixed = false;
    type_code type = 0;
    ASSERT_EQ(longForm.GetInfo("opt_log", &type, &fixed), B_OK);
    EXPECT_EQ(type, B_BOOL_TYPE);
    EXPECT_TRUE(fixed);
    ASSERT_EQ(longForm.GetInfo("app_name", &type, &fixed), B_OK);
    EXPECT_FALSE(fixed);
    // Written back, the long form becomes R5's own mini form.
    EXPECT_EQ(longForm.Flatten(), Hex(kAppNameMini));
}

TEST(MessageFlatten, ReadsBigEndianWriterOutput)
{
    // The worked example as a big-endian host writes it: every integer swapped.
    std::vector<uint8> bytes = Hex("46 4F 42 31 00 00 00 3D 00 00 00 3C 00 00 00 00"
                                   "01 09 43 53 54 52 00 00 00 08 08 61 70 70 5F 6E"
                                   "61 6D 65 00 00 00 03 45 78 00 00 0F 4C 4F 4E 47"
                                   "04 05 63 6F 75 6E 74 00 00 01 02 00");
    BMessage read;
    ASSERT_EQ(read.Unflatten(bytes), B_OK);
    EXPECT_EQ(read.GetString("app_name"), "Ex");
    EXPECT_EQ(read.GetInt32("count"), 0x0102);
}

// The built message must flatten to the fixture bytes, then read back with what and every ref
// member intact.
TEST(MessageFlatten, WritesAndReadsTheRefsExample)
{
    BMessage message(FourCC("_RRC"));
    entry_ref ref(3, 0x0C1F05, "Ex.txt");
    ASSERT_EQ(message.AddRef("refs", &ref), B_OK);
    EXPECT_EQ(message.Flatten(), Hex(kRefsReceived));

    BMessage read;
    ASSERT_EQ(read.Unflatten(Hex(kRefsReceived)), B_OK);
    EXPECT_EQ(read.what, FourCC("_RRC"));
    entry_ref found;
    ASSERT_EQ(read.FindRef("refs", &found), B_OK);
    EXPECT_EQ(found.device, 3);
    EXPECT_EQ(found.directory, 0x0C1F05);
    EXPECT_EQ(found.name, "Ex.txt");
    EXPECT_TRUE(read.HasRef("refs"));
}

TEST(MessageFlatten, ReadsAndWritesTheBitmapArchive)
{
    BMessage read;
    ASSERT_EQ(read.Unflatten(Hex(kBitmapArchive)), B_OK);
    EXPECT_EQ(read.GetString("class"), "BBitmap");
    BRect frame;
    ASSERT_EQ(read.FindRect("_frame", &frame), B_OK);
    EXPECT_EQ(frame, BRect(0, 0, 2, 1));
    // IntegerWidth of a rect whose right edge is 2 is 2, so the bitmap is 3 pixels wide.
    EXPECT_EQ(frame.IntegerWidth() + 1, 3);
    EXPECT_EQ(read.GetInt32("_cspace"), 4);
    EXPECT_EQ(read.GetInt32("_bmflags", -1), 0);
    EXPECT_EQ(read.GetInt32("_rowbytes"), 4);
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(read.FindData("_data", B_RAW_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, 8);
    EXPECT_EQ(memcmp(data, Hex("00 3F FF 00 3F 00 FF 00").data(), 8), 0);
    const char* name = nullptr;
    ASSERT_EQ(read.GetInfo(B_ANY_TYPE, 5, &name, nullptr), B_OK);
    EXPECT_STREQ(name, "_data");

    BMessage built;
    built.AddString("class", "BBitmap");
    built.AddRect("_frame", BRect(0, 0, 2, 1));
    built.AddInt32("_cspace", 4);
    built.AddInt32("_bmflags", 0);
    built.AddInt32("_rowbytes", 4);
    built.AddData("_data", B_RAW_TYPE, Hex("00 3F FF 00 3F 00 FF 00").data(), 8);
    EXPECT_EQ(built.Flatten(), Hex(kBitmapArchive));
}

TEST(MessageFlatten, RoundTripsEveryTypeNestedThreeDeep)
{
    BMessage message = EveryType(3);
    std::vector<uint8> bytes = message.Flatten();
    ASSERT_EQ(ssize_t(bytes.size()), message.FlattenedSize());
    BMessage read;
    ASSERT_EQ(read.Unflatten(bytes), B_OK);
    EXPECT_EQ(read, message);
    EXPECT_EQ(read.Flatten(), bytes);

    BMessage level1, level2, level3;
    ASSERT_EQ(read.FindMessage("child", 1, &level1), B_OK);
    EXPECT_EQ(level1.what, uint32(FourCC("twin")));
    ASSERT_EQ(level1.FindMessage("child", &level2), B_OK);
    ASSERT_EQ(level2.FindMessage("child", &level3), B_OK);
    EXPECT_FALSE(level3.HasMessage("child"));
    EXPECT_EQ(level3.GetString("string", 1, ""), "second, longer text value");
    EXPECT_EQ(level3.GetInt64("int64"), -6400000000LL);
    int16 i16 = 0;
    ASSERT_EQ(level3.FindInt16("int16", &i16), B_OK);
    EXPECT_EQ(i16, -1600);
    uint32 u32 = 0;
    ASSERT_EQ(level3.FindUInt32("uint32", &u32), B_OK);
    EXPECT_EQ(u32, 0xFEDCBA98u);
    BPoint point;
    ASSERT_EQ(level3.FindPoint("point", &point), B_OK);
    EXPECT_EQ(point, BPoint(1, 2));
    int32 count = 0;
    type_code type = 0;
    ASSERT_EQ(level3.GetInfo("many", &type, &count), B_OK);
    EXPECT_EQ(count, 300);
    int32 last = 0;
    ASSERT_EQ(level3.FindInt32("many", 299, &last), B_OK);
    EXPECT_EQ(last, 299 * 299);
    ssize_t size = -1;
    const void* data = nullptr;
    ASSERT_EQ(level3.FindData("loose", B_RAW_TYPE, 1, &data, &size), B_OK);
    EXPECT_EQ(size, 0);
    entry_ref unnamed;
    ASSERT_EQ(level3.FindRef("refs", 1, &unnamed), B_OK);
    EXPECT_EQ(unnamed.directory, 99);
    EXPECT_TRUE(unnamed.name.empty());
}

TEST(MessageFlatten, UsesMiniFormOnlyWhereCountAndLengthFitOneByte)
{
    BMessage message;
    std::vector<uint8> raw(255, 0xAB);
    message.AddData("fits", B_RAW_TYPE, raw.data(), 255);
    std::vector<uint8> bytes = message.Flatten();
    // Offset 17 is the first field's flag byte, and offset 22 is the first byte after its 4-byte
    // type code; a 255-byte item still fits the one-byte length.
    EXPECT_EQ(bytes[17], 0x0F);
    EXPECT_EQ(bytes[22], 255);

    message.MakeEmpty();
    raw.push_back(0xCD);
    message.AddData("big", B_RAW_TYPE, raw.data(), 256);
    bytes = message.Flatten();
    // 256 bytes force the long form: 17 header, 1 flag, 4 type, 4 length, 1 name length, 3 name
    // bytes, 256 data bytes and 1 terminator, 287 in all.
    EXPECT_EQ(bytes[17], 0x0D);
    EXPECT_EQ(bytes.size(), size_t(17 + 1 + 4 + 4 + 1 + 3 + 256 + 1));

    message.MakeEmpty();
    for (int i = 0; i < 2; i++)
        message.AddInt8("two", int8(i));
    bytes = message.Flatten();
    EXPECT_EQ(bytes[17], 0x07); // mini, fixed, not single
    EXPECT_EQ(bytes[22], 2);    // count before data length
    EXPECT_EQ(bytes[23], 2);

    BMessage read;
    ASSERT_EQ(read.Unflatten(bytes), B_OK);
    EXPECT_EQ(read, message);
}

TEST(MessageUnflatten, RejectsOtherFormats)
{
    // Each variant overwrites only the first four bytes of an otherwise valid buffer. The result
    // must be B_NOT_A_MESSAGE with the sentinel unchanged.
    for (const char* magic : {"32 42 4F 46", "31 46 4D 48", "48 4D 46 31", "46 4F 42 32"}) {
        std::vector<uint8> bytes = Hex(kAppNameMini);
        std::vector<uint8> head = Hex(magic);
        std::copy(head.begin(), head.end(), bytes.begin());
        BMessage message = Sentinel();
        EXPECT_EQ(message.Unflatten(bytes), B_NOT_A_MESSAGE) << magic;
        EXPECT_EQ(message, Sentinel());
    }
    BMessage message;
    // A null buffer with a nonzero length is reported as B_BAD_VALUE.
    EXPECT_EQ(message.Unflatten(nullptr, 10), B_BAD_VALUE);
}

TEST(MessageUnflatten, RejectsEveryTruncation)
{
    for (const char* example : {kAppNameMini, kAppNameLong, kRefsReceived, kBitmapArchive}) {
        std::vector<uint8> bytes = Hex(example);
        // Every strict prefix, from zero bytes up to one byte short, must be refused.
        for (size_t length = 0; length < bytes.size(); length++) {
            std::vector<uint8> cut(bytes.begin(), bytes.begin() + ptrdiff_t(length));
            ExpectRejected(cut, "truncated");
        }
        BMessage nested;
        BMessage outer;
        ASSERT_EQ(nested.Unflatten(bytes), B_OK);
        outer.AddMessage("nested", &nested);
        // Wrapping the fixture as a nested field puts each cut inside a child, so a bad child
        // length must fail the whole outer message.
        std::vector<uint8> whole = outer.Flatten();
        for (size_t length = 0; length < whole.size(); length++)
            ExpectRejected(std::vector<uint8>(whole.begin(), whole.begin() + ptrdiff_t(length)),
                           "nested truncated");
    }
}

TEST(MessageUnflatten, RejectsBadHeaders)
{
    std::vector<uint8> bytes = Hex(kAppNameMini);
    std::vector<uint8> bad = bytes;
    // Flipping the low bit of the first checksum byte leaves everything else valid.
    bad[4] ^= 0x01;
    ExpectRejected(bad, "checksum");

    bad = bytes;
    // The stored size no longer matches the buffer length.
    bad.push_back(0);
    ExpectRejected(bad, "trailing byte not counted by the size");

    // A size field that matches the buffer but not the fields.
    std::vector<uint8> fields(bytes.begin() + 17, bytes.end() - 1);
    std::vector<uint8> padded = fields;
    padded.push_back(0x00);
    ExpectRejected(Compose(padded), "bytes after the terminator");
    ExpectRejected(Compose(fields, 0, 1), "size field one too large");

    std::vector<uint8> unterminated = Compose(fields);
    // Dropping the last byte removes the terminator while the size still counts it.
    unterminated.pop_back();
    ExpectRejected(unterminated, "missing terminator");

    // A target token and reply block are skipped and covered by the checksum.
    BMessage withReply;
    // Flags 0x07 make the 20 filler bytes after offset 16 header data rather than fields. The
    // terminator follows, so the buffer is 38 bytes and its size fits in byte 8 alone.
    std::vector<uint8> header = {0x31, 0x42, 0x4F, 0x46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07};
    header.resize(17 + 20, 0x11);
    header.push_back(0x00);
    header[8] = uint8(header.size());
    // The checksum reads bytes 8 to 35 as seven big-endian words and adds the leftover byte 36 on
    // its own; size 38 in byte 8 contributes 38 << 24, and what is zero.
    uint32 sum = (uint32(header[8]) << 24);
    for (size_t i = 12; i + 4 <= 37; i += 4)
        sum += (uint32(header[i]) << 24) | (uint32(header[i + 1]) << 16) |
               (uint32(header[i + 2]) << 8) | header[i + 3];
    sum += header[36];
    for (int i = 0; i < 4; i++)
        header[4 + i] = uint8(sum >> (8 * i));
    EXPECT_EQ(withReply.Unflatten(header), B_OK);
}

// Each record sits inside a header Compose makes correct, so only the record check named in each
// message can refuse it.
TEST(MessageUnflatten, RejectsBadFieldRecords)
{
    // count 0
    ExpectRejected(Compose(Hex("05 47 4E 4F 4C 00 00 00 00 04 00 00 00 01 61 01 00 00 00")),
                   "count 0");
    // data length 0 on a single item
    ExpectRejected(Compose(Hex("0F 47 4E 4F 4C 00 01 61")), "empty data");
    // data length smaller than count
    ExpectRejected(Compose(Hex("07 47 4E 4F 4C 05 02 01 61 00 00")), "length below count");
    // fixed data that does not divide into the count
    ExpectRejected(Compose(Hex("07 47 4E 4F 4C 02 05 01 61 00 00 00 00 00")), "uneven");
    // huge data length and huge count
    ExpectRejected(Compose(Hex("0D 57 41 52 FF FF FF 7F 01 61 00")), "huge length");
    ExpectRejected(Compose(Hex("0D 57 41 52 00 00 00 80 01 61 00")), "negative length");
    ExpectRejected(
        Compose(Hex("05 57 41 52 FF FF FF 7F 08 00 00 00 01 61 00 00 00 00 00 00 00 00")),
        "huge count");
    // name running past the end
    ExpectRejected(Compose(Hex("0F 57 41 52 01 40 61")), "long name");
    // variable item length beyond its field, and negative
    ExpectRejected(Compose(Hex("0B 57 41 52 08 01 61 09 00 00 00 01 02 03 04")), "item length");
    ExpectRejected(Compose(Hex("0B 57 41 52 08 01 61 FF FF FF FF 01 02 03 04")), "negative item");
    // more variable items than fit
    ExpectRejected(Compose(Hex("03 57 41 52 09 08 01 61 00 00 00 00 00 00 00 00")), "items");
    // string without its NUL
    ExpectRejected(Compose(VariableField(B_STRING_TYPE, "s", {'a', 'b'})), "unterminated string");
    // ref too short
    ExpectRejected(Compose(VariableField(B_REF_TYPE, "r", {1, 2, 3})), "short ref");
    // nested message that is not one
    ExpectRejected(Compose(VariableField(B_MESSAGE_TYPE, "m", Hex(kEmpty + 3))), "bad nested");
    // a name with a NUL inside
    ExpectRejected(Compose(Hex("0F 47 4E 4F 4C 04 02 61 00 01 00 00 00")), "NUL in name");
    // duplicate names
    std::vector<uint8> twice = Hex("0F 47 4E 4F 4C 04 01 61 01 00 00 00");
    // The same one-item record twice gives two fields with one name.
    std::vector<uint8> both = twice;
    both.insert(both.end(), twice.begin(), twice.end());
    ExpectRejected(Compose(both), "duplicate name");
}

TEST(MessageUnflatten, AcceptsUnpaddedLastItem)
{
    // The string item is not followed by zero padding before the message terminator, and it must
    // still read as "Ex".
    std::vector<uint8> record = Hex("0B 52 54 53 43 07 01 73 03 00 00 00 45 78 00");
    BMessage read;
    ASSERT_EQ(read.Unflatten(Compose(record)), B_OK);
    EXPECT_EQ(read.GetString("s"), "Ex");
}

TEST(MessageUnflatten, LimitsNesting)
{
    // kEmpty counts as the first level, and each pass wraps the bytes in one more message, so the
    // loop ends with exactly kMaxNesting levels.
    std::vector<uint8> bytes = Hex(kEmpty);
    for (int level = 2; level <= BMessage::kMaxNesting; level++)
        bytes = Compose(VariableField(B_MESSAGE_TYPE, "m", bytes));
    BMessage read;
    ASSERT_EQ(read.Unflatten(bytes), B_OK);
    BMessage again;
    ASSERT_EQ(again.Unflatten(read.Flatten()), B_OK);
    EXPECT_EQ(again, read);

    // One more wrap goes past the limit.
    bytes = Compose(VariableField(B_MESSAGE_TYPE, "m", bytes));
    ExpectRejected(bytes, "one level too deep");

    // Building a message one level too deep is refused as well.
    BMessage holder;
    // read already has kMaxNesting levels, so holding it would add one too many; its own child has
    // one fewer and fits.
    EXPECT_EQ(holder.AddMessage("m", &read), B_BAD_VALUE);
    EXPECT_FALSE(holder.HasMessage("m"));
    BMessage inner;
    ASSERT_EQ(read.FindMessage("m", &inner), B_OK);
    EXPECT_EQ(holder.AddMessage("m", &inner), B_OK);
}

TEST(MessageUnflatten, SurvivesEverySingleByteCorruption)
{
    BMessage message;
    message.AddString("name", "value");
    BMessage child;
    child.AddInt32("n", 5);
    entry_ref ref(1, 2, "x");
    child.AddRef("r", &ref);
    message.AddMessage("child", &child);
    std::vector<uint8> bytes = message.Flatten();
    // Each byte is set to five values in turn. A corrupted buffer is either refused with the
    // sentinel unchanged, or accepted, in which case the result must survive another flatten and
    // read unchanged.
    for (size_t i = 0; i < bytes.size(); i++) {
        for (uint8 value : {uint8(0x00), uint8(0x01), uint8(0x7F), uint8(0x80), uint8(0xFF)}) {
            std::vector<uint8> broken = bytes;
            broken[i] = value;
            BMessage read = Sentinel();
            if (read.Unflatten(broken) != B_OK) {
                EXPECT_EQ(read, Sentinel());
                continue;
            }
            BMessage again;
            ASSERT_EQ(again.Unflatten(read.Flatten()), B_OK);
            EXPECT_EQ(again, read);
        }
    }
}

TEST(MessageFields, ReportTypedErrors)
{
    BMessage message;
    // A name stays bound to its first type, and AddData with the wrong size for a fixed type is
    // refused.
    ASSERT_EQ(message.AddInt32("number", 1), B_OK);
    EXPECT_EQ(message.AddString("number", "text"), B_BAD_TYPE);
    EXPECT_EQ(message.AddData("number", B_INT32_TYPE, "ab", 2), B_BAD_VALUE);

    // None of the failing Finds below may write to its output, as checked afterwards.
    int32 value = 99;
    EXPECT_EQ(message.FindInt32("missing", &value), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.FindInt32("number", 1, &value), B_BAD_INDEX);
    EXPECT_EQ(message.FindInt32("number", -1, &value), B_BAD_INDEX);
    bool flag = true;
    EXPECT_EQ(message.FindBool("number", &flag), B_BAD_TYPE);
    const char* text = "untouched";
    EXPECT_EQ(message.FindString("number", &text), B_BAD_TYPE);
    EXPECT_EQ(value, 99);
    EXPECT_TRUE(flag);
    EXPECT_STREQ(text, "untouched");

    EXPECT_EQ(message.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE);
    EXPECT_EQ(message.AddRef("r", nullptr), B_BAD_VALUE);
    EXPECT_EQ(message.AddMessage("m", nullptr), B_BAD_VALUE);
    EXPECT_EQ(message.AddData("x", B_RAW_TYPE, "", 0), B_BAD_VALUE); // empty fixed item
    EXPECT_EQ(message.AddData("s", B_STRING_TYPE, "ab", 2, false), B_BAD_VALUE);
    EXPECT_EQ(message.AddData("m", B_MESSAGE_TYPE, "junk", 4, false), B_BAD_VALUE);
    // Names longer than 255 bytes are refused, matching the one-byte name length in the records.
    EXPECT_EQ(message.AddInt8(std::string(256, 'n').c_str(), 1), B_BAD_VALUE);
    EXPECT_EQ(message.AddInt8(std::string(255, 'n').c_str(), 1), B_OK);
    EXPECT_EQ(message.AddBool(nullptr, true), B_BAD_VALUE);

    type_code type = 0;
    EXPECT_EQ(message.GetInfo("missing", &type), B_NAME_NOT_FOUND);
    const char* name = nullptr;
    // GetInfo by type and index counts only fields of that type: there are no doubles, and only
    // one int32 field.
    EXPECT_EQ(message.GetInfo(B_DOUBLE_TYPE, 0, &name, &type), B_BAD_TYPE);
    EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type), B_BAD_INDEX);
    ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "number");
    EXPECT_EQ(type, B_INT32_TYPE);
}

TEST(MessageFields, ReplaceChangesOneValueOfTheSameType)
{
    BMessage message;
    message.AddString("s", "one");
    message.AddString("s", "two");
    message.AddString("s", "three");
    // A longer replacement resizes only its own item; the neighbours keep their values.
    ASSERT_EQ(message.ReplaceString("s", 1, "a much longer second value"), B_OK);
    EXPECT_EQ(message.GetString("s", 0, ""), "one");
    EXPECT_EQ(message.GetString("s", 1, ""), "a much longer second value");
    EXPECT_EQ(message.GetString("s", 2, ""), "three");
    EXPECT_EQ(message.ReplaceString("s", 3, "x"), B_BAD_INDEX);
    EXPECT_EQ(message.ReplaceString("t", "x"), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.ReplaceInt32("s", 1), B_BAD_TYPE);

    message.AddInt32("n", 1);
    message.AddInt32("n", 2);
    ASSERT_EQ(message.ReplaceInt32("n", 1, 20), B_OK);
    EXPECT_EQ(message.GetInt32("n"), 1);
    int32 second = 0;
    message.FindInt32("n", 1, &second);
    EXPECT_EQ(second, 20);

    BMessage child(FourCC("chld"));
    child.AddBool("b", true);
    message.AddMessage("m", &child);
    // The child changes after it was added, so ReplaceMessage must store the new contents.
    child.AddBool("c", true);
    ASSERT_EQ(message.ReplaceMessage("m", &child), B_OK);
    BMessage found;
    ASSERT_EQ(message.FindMessage("m", &found), B_OK);
    EXPECT_EQ(found, child);

    message.AddRect("r", BRect());
    ASSERT_EQ(message.ReplaceRect("r", BRect(1, 2, 3, 4)), B_OK);
    BRect rect;
    message.FindRect("r", &rect);
    EXPECT_EQ(rect, BRect(1, 2, 3, 4));
    message.AddBool("flag", false);
    ASSERT_EQ(message.ReplaceBool("flag", true), B_OK);
    EXPECT_TRUE(message.GetBool("flag"));
    message.AddDouble("d", 1);
    ASSERT_EQ(message.ReplaceDouble("d", 2.5), B_OK);
    EXPECT_EQ(message.GetDouble("d"), 2.5);

    BMessage read;
    // The replaced values must also survive a flatten and read.
    ASSERT_EQ(read.Unflatten(message.Flatten()), B_OK);
    EXPECT_EQ(read, message);
}

TEST(MessageFields, RemoveDropsValuesAndEmptyFields)
{
    BMessage message;
    message.AddString("s", "a");
    message.AddString("s", "b");
    message.AddInt32("n", 1);
    // Index 2 is past the two strings.
    EXPECT_EQ(message.RemoveData("s", 2), B_BAD_INDEX);
    EXPECT_EQ(message.RemoveData("x"), B_NAME_NOT_FOUND);
    ASSERT_EQ(message.RemoveData("s", 0), B_OK);
    EXPECT_EQ(message.GetString("s"), "b");
    // Removing the only remaining value deletes the field and frees the name.
    ASSERT_EQ(message.RemoveData("s"), B_OK);
    EXPECT_FALSE(message.HasString("s"));
    EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
    // The freed name may now hold another type.
    EXPECT_EQ(message.AddBool("s", true), B_OK);
    ASSERT_EQ(message.RemoveName("n"), B_OK);
    EXPECT_EQ(message.RemoveName("n"), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.CountNames(B_INT32_TYPE), 0);
    EXPECT_EQ(message.CountNames(B_BOOL_TYPE), 1);
    EXPECT_FALSE(message.IsEmpty());
    message.MakeEmpty();
    EXPECT_TRUE(message.IsEmpty());
    // MakeEmpty leaves what at its default, so the bytes equal kEmpty.
    EXPECT_EQ(message.Flatten(), Hex(kEmpty));
}

TEST(MessageFields, TypedReadersFallBackOnMissingOrMistypedKeys)
{
    BMessage message;
    message.AddString("text", "hello");
    message.AddInt32("number", 42);
    message.AddInt8("small", -3);
    message.AddFloat("float", 2.0f);
    EXPECT_EQ(message.GetString("text"), "hello");
    // Typed getters return the default when the name is missing or holds another type. They do not
    // convert, so int32 is not read as int64, nor float as double.
    EXPECT_EQ(message.GetString("number"), "");
    EXPECT_EQ(message.GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(message.GetInt32("number"), 42);
    EXPECT_EQ(message.GetInt32("text"), 0);
    EXPECT_EQ(message.GetInt64("number"), 0);
    EXPECT_EQ(message.GetInt8("small"), -3);
    EXPECT_FALSE(message.GetBool("number"));
    EXPECT_TRUE(message.GetBool("missing", true));
    EXPECT_EQ(message.GetFloat("float"), 2.0f);
    EXPECT_EQ(message.GetDouble("float"), 0.0);
    EXPECT_TRUE(message.HasInt32("number"));
    EXPECT_FALSE(message.HasInt32("number", 1));
    EXPECT_FALSE(message.HasInt64("number"));
    EXPECT_TRUE(message.HasData("number", B_ANY_TYPE));
}

TEST(MessageFields, ComparesFieldsInAnyOrderAndCopiesDeeply)
{
    // Equality ignores field order but compares what, every value and nested messages.
    BMessage a, b;
    a.AddInt32("x", 1);
    a.AddString("y", "z");
    b.AddString("y", "z");
    b.AddInt32("x", 1);
    EXPECT_EQ(a, b);
    BMessage outerA, outerB;
    outerA.AddMessage("m", &a);
    outerB.AddMessage("m", &b);
    EXPECT_EQ(outerA, outerB);
    b.AddInt32("x", 2);
    EXPECT_FALSE(a == b);
    b.what = 5;
    EXPECT_FALSE(a == b);

    // A copy gets its own fields, so adding to it leaves outerA unchanged.
    BMessage copy = outerA;
    copy.AddBool("extra", true);
    EXPECT_FALSE(outerA.HasBool("extra"));
    BMessage moved = std::move(copy);
    EXPECT_TRUE(moved.HasBool("extra"));
    copy = moved;
    EXPECT_EQ(copy, moved);
    EXPECT_TRUE(copy.HasBool("extra"));

    // Each copy finds its own fields after the other changes.
    moved.RemoveName("extra");
    moved.AddInt32("extra", 3);
    EXPECT_TRUE(copy.GetBool("extra"));
    EXPECT_EQ(moved.GetInt32("extra"), 3);
    BMessage target;
    target = std::move(moved);
    EXPECT_EQ(target.GetInt32("extra"), 3);
    // A moved-from message is empty but still accepts new fields.
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_EQ(moved.AddInt32("extra", 4), B_OK);
    EXPECT_EQ(moved.GetInt32("extra"), 4);
}

TEST(MessagePrint, DumpsFieldsWithNestedMessagesIndented)
{
    BMessage child(FourCC("chld"));
    child.AddInt32("depth", 2);
    BMessage message(FourCC("test"));
    message.AddString("app_name", "Ex");
    message.AddBool("opt_log", true);
    message.AddMessage("child", &child);
    message.AddData("raw", B_RAW_TYPE, "\x01\x02", 2);

    // The dump is captured the same way PrintTo does it, then searched for fragments.
    char* text = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&text, &length);
    ASSERT_NE(stream, nullptr);
    message.PrintToStream(stream);
    fclose(stream);
    std::string dump(text, length);
    free(text);

    // what prints as its four characters followed by its hex value.
    EXPECT_NE(dump.find("BMessage: what = test (0x74657374"), std::string::npos) << dump;
    EXPECT_NE(dump.find("app_name, type='CSTR', c=1, size=  3, data[0]: \"Ex\""), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("opt_log, type='BOOL', c=1, size=  1, data[0]: TRUE"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("data[0]: BMessage: what = chld"), std::string::npos) << dump;
    // A nested field line starts with eight spaces before entry.
    EXPECT_NE(dump.find("\n        entry          depth, type='LONG'"), std::string::npos) << dump;
    EXPECT_NE(dump.find("data[0]: 01 02"), std::string::npos) << dump;
}

TEST(MessageUnflatten, ReadsEveryFuzzSeed)
{
    // Seeds are read from the source tree, so the test skips when that location is unknown.
    std::string folder = scratch::SourceDir();
    if (folder.empty())
        GTEST_SKIP() << "source folder unknown";
    folder += "/fuzz/corpus/Message/";
    for (const char* name :
         {"empty.bin", "app_name_mini.bin", "app_name_long.bin", "refs_received.bin",
          "bitmap_archive.bin", "configuration.bin", "big_endian.bin"}) {
        std::string bytes = scratch::ReadFile(folder + name);
        ASSERT_FALSE(bytes.empty()) << name;
        BMessage read;
        EXPECT_EQ(read.Unflatten(bytes.data(), ssize_t(bytes.size())), B_OK) << name;
    }
    BMessage mini;
    std::string bytes = scratch::ReadFile(folder + "app_name_mini.bin");
    ASSERT_EQ(mini.Unflatten(bytes.data(), ssize_t(bytes.size())), B_OK);
    // The mini seed must also be exactly what Flatten writes back.
    EXPECT_EQ(mini.Flatten(), std::vector<uint8>(bytes.begin(), bytes.end()));
}
