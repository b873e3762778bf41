/*
 * Checks ZipReader, which opens an archive either from a path or from a read callback with a total
 * length, then yields entries one at a time through NextEntry. Each entry's data is pulled with
 * ReadData until it returns an empty piece. Archives are built in memory by the shared fixtures
 * (MakeZip, FolderEntry, LinkEntry, Deflated), and some tests then patch bytes to create damaged
 * or unusual layouts. The tests cover entry metadata, embedded archives, rejection of
 * non-archives, reads that straddle the internal 256 KiB piece boundary, summary figures from the
 * central directory, and backslash handling by host type.
 */
#include "ZipReader.h"

#include "../package/ArchiveFixtures.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstring>

using fixtures::FolderEntry;
using fixtures::LinkEntry;
using fixtures::MakeZip;

namespace
{

// Reads the current entry's data to its end, which ReadData signals with a zero size. Any read
// error gives "<damaged>", a string that no expected content equals, so the comparison fails.
std::string ReadAll(ZipReader& reader)
{
    std::string data;
    while (true) {
        const void* piece = nullptr;
        size_t size = 0;
        if (reader.ReadData(&piece, &size) != B_OK)
            return "<damaged>";
        if (size == 0)
            return data;
        data.append(static_cast<const char*>(piece), size);
    }
}

} // namespace

TEST(ZipReader, ListsKindsSizesModesAndLinks)
{
    scratch::Dir work;
    fixtures::ZipEntry file{"item/file", "contents"};
    // The mode includes file-type bits above the permission bits; the entry must report only 0751.
    file.mode = 0100751;
    file.modified = 1500000000;
    ASSERT_TRUE(scratch::WriteFile(
        work / "a.zip", MakeZip({FolderEntry("item", 0700), file, LinkEntry("item/l", "file")})));
    ZipReader reader;
    ASSERT_EQ(reader.SetTo((work / "a.zip").c_str()), B_OK);
    ZipEntryInfo entry;
    ASSERT_EQ(reader.NextEntry(&entry), B_OK);
    EXPECT_EQ(entry.name, "item");
    EXPECT_EQ(entry.kind, ZipEntryInfo::kFolder);
    EXPECT_EQ(entry.mode, 0700u);
    ASSERT_EQ(reader.NextEntry(&entry), B_OK);
    EXPECT_EQ(entry.name, "item/file");
    EXPECT_EQ(entry.kind, ZipEntryInfo::kFile);
    EXPECT_EQ(entry.mode, 0751u);
    EXPECT_TRUE(entry.sizeKnown);
    EXPECT_EQ(entry.size, 8);
    EXPECT_TRUE(entry.modifiedKnown);
    EXPECT_EQ(entry.modifiedSeconds, 1500000000);
    EXPECT_FALSE(entry.encrypted);
    EXPECT_EQ(ReadAll(reader), "contents");
    ASSERT_EQ(reader.NextEntry(&entry), B_OK);
    EXPECT_EQ(entry.kind, ZipEntryInfo::kLink);
    EXPECT_EQ(entry.linkTarget, "file");
    // After the last entry NextEntry returns B_ENTRY_NOT_FOUND, the normal end-of-archive signal
    // that other tests distinguish from damage.
    EXPECT_EQ(reader.NextEntry(&entry), B_ENTRY_NOT_FOUND);
}

TEST(ZipReader, ReadsAnArchiveStoredInsideAnotherFile)
{
    // The archive sits between other bytes, with padding after its end as older package
    // writers left it; only its own range is handed to the reader.
    const std::string archive = MakeZip({{"item", fixtures::NoiseBytes(70000)}});
    const std::string file =
        std::string(5000, 'h') + archive + std::string(700, '\0') + std::string(3000, 't');
    const uint64 start = 5000;
    // The length handed over covers the archive plus the 700 padding bytes, but not the 3000
    // trailing bytes, which the reader must never touch.
    const uint64 length = archive.size() + 700;
    uint64 furthest = 0;
    ZipReader reader;
    ASSERT_EQ(reader.SetTo(
                  [&](uint64 offset, void* buffer, size_t size) -> ssize_t {
                      EXPECT_LE(offset + size, length);
                      furthest = std::max<uint64>(furthest, offset + size);
                      std::memcpy(buffer, file.data() + start + offset, size);
                      return ssize_t(size);
                  },
                  length),
              B_OK);
    ZipEntryInfo entry;
    ASSERT_EQ(reader.NextEntry(&entry), B_OK);
    EXPECT_EQ(entry.name, "item");
    EXPECT_EQ(ReadAll(reader), fixtures::NoiseBytes(70000));
    EXPECT_EQ(reader.NextEntry(&entry), B_ENTRY_NOT_FOUND);
    EXPECT_LE(furthest, length);
}

TEST(ZipReader, WhatIsNoArchiveIsRefused)
{
    scratch::Dir work;
    ZipReader reader;
    EXPECT_NE(reader.SetTo((work / "missing.zip").c_str()), B_OK);
    EXPECT_EQ(reader.SetTo(nullptr), B_BAD_VALUE);
    EXPECT_NE(reader.SetTo(work.Path().c_str()), B_OK);
    // Each input (empty, a bare signature, random bytes) must fail either at SetTo or at the first
    // NextEntry. It must fail with a real error rather than B_ENTRY_NOT_FOUND, and it must leave
    // an error text.
    for (const std::string& junk : {std::string(), std::string("PK\x03\x04 but nothing else"),
                                    fixtures::NoiseBytes(100000)}) {
        ASSERT_TRUE(scratch::WriteFile(work / "junk.zip", junk));
        ZipEntryInfo entry;
        status_t status = reader.SetTo((work / "junk.zip").c_str());
        if (status == B_OK)
            status = reader.NextEntry(&entry);
        EXPECT_NE(status, B_OK);
        EXPECT_NE(status, B_ENTRY_NOT_FOUND);
        EXPECT_FALSE(reader.ErrorText().empty());
    }
    // A source that fails to read.
    ASSERT_EQ(reader.SetTo([](uint64, void*, size_t) -> ssize_t { return B_IO_ERROR; }, 5000),
              B_BAD_DATA);
    ZipEntryInfo entry;
    EXPECT_EQ(reader.NextEntry(&entry), B_NO_INIT);
}

TEST(ZipReader, EntriesMeetingTheEndOfAReadPieceAreReadWhole)
{
    // Entries whose headers or data start right at, or straddle, the end of one piece
    // the archive is read in (256 KiB), stored and deflated alike.
    constexpr size_t kPiece = 256 * 1024;
    // Stepping shift from -60 to 40 moves the end of entry a's data, and so the headers and data
    // of b and the entries after it, across the piece boundary one byte at a time. For example,
    // shift 0 gives first = 262144 - 62 = 262082.
    for (int shift = -60; shift <= 40; shift++) {
        SCOPED_TRACE(shift);
        const size_t first = kPiece - 31 - 31 + size_t(shift);
        std::vector<fixtures::ZipEntry> entries = {{"a", fixtures::NoiseBytes(first)},
                                                   fixtures::Deflated("b", std::string(3000, 'b')),
                                                   {"c", fixtures::NoiseBytes(3000, 2)},
                                                   fixtures::Deflated("d", std::string(5000, 'd'))};
        entries[1].modified = 1600000000; // an extra field lengthens the header
        const std::string archive = MakeZip(entries);
        ZipReader reader;
        ASSERT_EQ(reader.SetTo(
                      [&](uint64 offset, void* buffer, size_t size) -> ssize_t {
                          std::memcpy(buffer, archive.data() + offset, size);
                          return ssize_t(size);
                      },
                      archive.size()),
                  B_OK);
        ZipEntryInfo entry;
        for (const fixtures::ZipEntry& expected : entries) {
            ASSERT_EQ(reader.NextEntry(&entry), B_OK);
            EXPECT_EQ(entry.name, expected.name);
            EXPECT_EQ(ReadAll(reader), expected.data);
        }
        EXPECT_EQ(reader.NextEntry(&entry), B_ENTRY_NOT_FOUND);
    }
}

namespace
{

// archive (one entry, from MakeZip) with its directory record repeated copies times, each
// naming the same stored entry under a name of its own ("a000", "a001"...); the stored
// name has the same length.
std::string SharedEntries(const std::string& archive, uint32_t copies, int shift = 0)
{
    // Reads a little-endian 32-bit value at the given offset.
    auto get32 = [&](size_t at) {
        return uint32_t(uint8_t(archive[at])) | uint32_t(uint8_t(archive[at + 1])) << 8 |
               uint32_t(uint8_t(archive[at + 2])) << 16 | uint32_t(uint8_t(archive[at + 3])) << 24;
    };
    // MakeZip writes no archive comment, so the end record is taken as the last 22 bytes. The
    // 32-bit value at its offset 16 gives where the directory record starts, and that record runs
    // up to the end record.
    const size_t end = archive.size() - 22;
    const size_t directory = get32(end + 16);
    std::string record = archive.substr(directory, end - directory);
    std::string result = archive.substr(0, directory);
    for (uint32_t copy = 0; copy < copies; copy++) {
        char name[16];
        // The name is always four characters ("a000", "a007", ...), matching the stored name's
        // length, so replace(46, 4, ...) keeps the record size unchanged. The copy % 1000 keeps
        // the name at four characters even past 999 copies.
        snprintf(name, sizeof(name), "a%03u", unsigned(copy % 1000));
        std::string entry = record;
        entry.replace(46, 4, name);
        // The stored entry's offset, moved by shift for every copy but the first.
        uint32_t local = uint32_t(copy == 0 ? 0 : shift);
        for (int i = 0; i < 4; i++)
            entry[42 + i] = char(local >> (8 * i));
        result += entry;
    }
    std::string tail = archive.substr(end);
    uint32_t size = uint32_t(record.size() * copies);
    // The copy count's low two bytes go into both 16-bit count fields of the end record (offsets 8
    // and 10). The new directory size, record size times copies, goes at offset 12.
    for (int i = 0; i < 2; i++)
        tail[8 + i] = tail[10 + i] = char(copies >> (8 * i));
    for (int i = 0; i < 4; i++)
        tail[12 + i] = char(size >> (8 * i));
    return result + tail;
}

} // namespace

TEST(ZipReader, EntriesSharingStoredDataAreADamagedArchive)
{
    scratch::Dir work;
    const std::string one = MakeZip({{"a000", std::string(1000, 'x')}});
    const struct {
        uint32_t copies;
        int shift;
        status_t expected;
    } cases[] = {{1, 0, B_OK}, {400, 0, B_BAD_DATA}, {2, 10, B_BAD_DATA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        ASSERT_TRUE(scratch::WriteFile(work / "shared.zip", SharedEntries(one, c.copies, c.shift)));
        ZipReader reader;
        EXPECT_EQ(reader.SetTo((work / "shared.zip").c_str()), c.expected) << reader.ErrorText();
        if (c.expected == B_OK) {
            EXPECT_TRUE(reader.Directory().Known());
            EXPECT_EQ(reader.Directory().EntryCount(), 1u);
            EXPECT_EQ(reader.Directory().DeclaredBytes(), 1000u);
            EXPECT_EQ(reader.Directory().NameBytes(), 4u);
        } else {
            EXPECT_NE(reader.ErrorText().find("share stored data"), std::string::npos);
        }
    }
    // An honest archive of several entries tells its sizes and names.
    ASSERT_TRUE(scratch::WriteFile(
        work / "honest.zip",
        MakeZip({FolderEntry("item"), {"item/a", "12345"}, {"item/bb", std::string(70000, 'y')}})));
    ZipReader honest;
    ASSERT_EQ(honest.SetTo((work / "honest.zip").c_str()), B_OK);
    EXPECT_EQ(honest.Directory().EntryCount(), 3u);
    EXPECT_EQ(honest.Directory().DeclaredBytes(), 70005u);
    // NameBytes counts the stored names, including the folder's trailing slash: 5 + 6 + 7 = 18.
    EXPECT_EQ(honest.Directory().NameBytes(), 5u + 6u + 7u); // "item/", "item/a", "item/bb"
    // A block for the folder and the small file, 18 blocks for 70,000 bytes.
    EXPECT_EQ(honest.Directory().AllocatedBytes(), (1u + 1u + 18u) * 4096u);

    // The end record is found behind an archive comment too.
    std::string commented = MakeZip({{"item", "12345"}});
    // The end record's last two bytes are set to 7, the length of the "comment" text appended
    // after it. The end record therefore no longer sits 22 bytes from the file's end, and the
    // reader has to search for it.
    commented[commented.size() - 2] = 7;
    commented += "comment";
    ASSERT_TRUE(scratch::WriteFile(work / "commented.zip", commented));
    ZipReader withComment;
    ASSERT_EQ(withComment.SetTo((work / "commented.zip").c_str()), B_OK);
    EXPECT_TRUE(withComment.Directory().Known());
    EXPECT_EQ(withComment.Directory().DeclaredBytes(), 5u);
}

TEST(ZipReader, BackslashSeparatesNamesOnlyInEntriesMadeOnDosHosts)
{
    struct Case {
        const char* stored;
        bool fatHost;
        const char* read;
    };
    // A Unix tool stores a backslash as part of a name; a DOS tool uses it between names.
    const Case cases[] = {
        {"back\\slash", false, "back\\slash"},
        {"item/a\\b", false, "item/a\\b"},
        {"dir\\file", true, "dir/file"},
        {"..\\..\\evil", false, "..\\..\\evil"},
    };
    // Only the entry marked as made on a FAT host has its backslash turned into a slash. The
    // others keep every backslash as part of a single name, "..\..\evil" included.
    for (const Case& one : cases) {
        scratch::Dir work;
        fixtures::ZipEntry entry{one.stored, "x"};
        entry.fatHost = one.fatHost;
        ASSERT_TRUE(scratch::WriteFile(work / "a.zip", MakeZip({FolderEntry("other"), entry})));
        ZipReader reader;
        ASSERT_EQ(reader.SetTo((work / "a.zip").c_str()), B_OK);
        ZipEntryInfo info;
        ASSERT_EQ(reader.NextEntry(&info), B_OK);
        EXPECT_EQ(info.name, "other");
        ASSERT_EQ(reader.NextEntry(&info), B_OK);
        EXPECT_EQ(info.name, one.read) << one.stored;
        EXPECT_EQ(ReadAll(reader), "x");
    }
}
