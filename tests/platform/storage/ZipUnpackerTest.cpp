/*
 * Tests ZipUnpacker from archive to disk. Each test builds an archive in memory with MakeZip,
 * writes it into a scratch folder and opens it with a ZipReader. The unpacker then writes into a
 * target folder, and the test checks the files, links, modes, times and attributes on disk along
 * with the status and error text. Unpack and UnpackFile hold that sequence; UnpackFile can also
 * attach a second ZipReader on the same file as a helper, so the two-thread result can be compared
 * with the single-thread one. Unsafe names, links in the way and a file over a folder are expected
 * as B_NOT_ALLOWED; damaged, encrypted or mis-sized data as B_BAD_DATA.
 */
#include "ZipUnpacker.h"

#include "../package/ArchiveFixtures.h"
#include "Node.h"
#include "NodeInfo.h"
#include "NodeTagger.h"
#include "Scratch.h"
#include "StopContext.h"
#include "ZipReader.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <thread>

using fixtures::Deflated;
using fixtures::FolderEntry;
using fixtures::LinkEntry;
using fixtures::MakeZip;
using fixtures::Snapshot;
using fixtures::ZipEntry;

namespace
{

namespace fs = std::filesystem;

// Counts the process's open descriptors by listing /proc/self/fd; the iterator's own descriptor is
// counted too, but in every call alike, so two counts can be compared.
int CountOpenDescriptors()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        count++;
    }
    return count;
}

// Unpacks archive bytes (written to a file beside into) into the folder into.
status_t Unpack(const scratch::Dir& work, const std::string& bytes, const std::string& into,
                std::string* error = nullptr,
                const ZipUnpacker::ProgressFunction& progress = nullptr)
{
    // The archive always gets the same name in work, so a second call in one test replaces the
    // first archive.
    const std::string archive = work / "archive.zip";
    EXPECT_TRUE(scratch::WriteFile(archive, bytes));
    fs::create_directories(into);
    ZipReader reader;
    status_t status = reader.SetTo(archive.c_str());
    // When the reader cannot open the archive, its status is returned before any unpacker exists,
    // and error is left untouched.
    if (status != B_OK)
        return status;
    ZipUnpacker unpacker(into.c_str());
    status = unpacker.Unpack(reader, progress);
    if (error != nullptr)
        *error = unpacker.ErrorText();
    return status;
}

} // namespace

TEST(ZipUnpacker, WritesFilesFoldersAndLinksWithModesAndTimes)
{
    scratch::Dir work;
    ZipEntry tool{"item/bin/tool", "#!/bin/sh\n"};
    // 0100750 is a regular file with permission 0750; only the low twelve bits, 0750, are expected
    // on disk.
    tool.mode = 0100750;
    tool.modified = 1000000000;
    // A 0555 folder that still receives item/frozen/data afterwards: the file must be inside and
    // the folder still 0555, so the folder's mode is applied only after its contents are written.
    ZipEntry frozen = FolderEntry("item/frozen", 0555);
    frozen.modified = 1200000000;
    ZipEntry data{"item/frozen/data", "inside a folder that ends read-only"};
    data.mode = 0100444;
    // Link targets are recorded as given, one relative and one absolute to a path that does not
    // exist; neither is resolved against the disk.
    const std::string bytes = MakeZip(
        {FolderEntry("item"), tool, frozen, data, LinkEntry("item/link", "bin/tool"),
         LinkEntry("item/far", "/nowhere/at/all"), Deflated("item/big", std::string(300000, 'z'))});
    const std::string into = work / "into";
    std::string error;
    ASSERT_EQ(Unpack(work, bytes, into, &error), B_OK) << error;

    EXPECT_EQ(scratch::ReadFile(into + "/item/bin/tool"), "#!/bin/sh\n");
    EXPECT_EQ(scratch::ReadFile(into + "/item/big"), std::string(300000, 'z'));
    EXPECT_EQ(fs::read_symlink(into + "/item/link"), "bin/tool");
    EXPECT_EQ(fs::read_symlink(into + "/item/far"), "/nowhere/at/all");
    struct stat facts;
    ASSERT_EQ(stat((into + "/item/bin/tool").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, 0750u);
    EXPECT_EQ(facts.st_mtime, 1000000000);
    ASSERT_EQ(stat((into + "/item/frozen").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, 0555u);
    // The folder's time survives the file written into it afterwards.
    EXPECT_EQ(facts.st_mtime, 1200000000);
    ASSERT_EQ(stat((into + "/item/frozen/data").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, 0444u);
    // Gives the owner write permission back on the read-only folder so the scratch tree can be
    // removed afterwards.
    chmod((into + "/item/frozen").c_str(), 0755);
}

TEST(ZipUnpacker, RefusesNamesThatLeaveTheFolder)
{
    scratch::Dir work;
    const std::string absolute = work / "abs-evil";
    // into is work/a/b/into, so names such as ../evil or item/../../evil would land at a/b/evil;
    // backslashes count as separators, and the empty name and / are refused as well.
    const std::vector<std::string> names = {
        "../evil", "item/../../evil",    "..", "item/..", absolute, "..\\evil",
        "\\evil",  "item\\..\\..\\evil", "",   "/"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ZipUnpacker::IsSafeName(name));
        const std::string into = work / "a/b/into";
        // A safe entry comes first, so the refusal must still happen once writing has already
        // started.
        EXPECT_EQ(Unpack(work, MakeZip({{"item/ok", "ok"}, {name, "x"}}), into), B_NOT_ALLOWED);
        EXPECT_FALSE(scratch::Exists(work / "a/b/evil"));
        EXPECT_FALSE(scratch::Exists(work / "a/evil"));
        EXPECT_FALSE(scratch::Exists(work / "evil"));
        EXPECT_FALSE(scratch::Exists(absolute));
        // The target is removed between names so each case starts from an empty folder.
        fs::remove_all(into);
    }
    // Only a whole .. component is refused: names that merely contain two dots, a leading ./ or a
    // doubled slash pass IsSafeName.
    for (const char* name : {"item/..hidden", "a..b", "x\n..", "./item/file", "item//file"})
        EXPECT_TRUE(ZipUnpacker::IsSafeName(name)) << name;
}

TEST(ZipUnpacker, NothingIsWrittenThroughALink)
{
    scratch::Dir work;
    scratch::Dir outside{"outside"};
    const std::string into = work / "into";
    // A link the archive made, then an entry below it or in its place.
    const std::vector<std::vector<ZipEntry>> archives = {
        {LinkEntry("item/escape", outside.Path()), {"item/escape/evil", "x"}},
        {LinkEntry("item/escape", outside.Path()), FolderEntry("item/escape/sub")},
        {LinkEntry("item/escape", outside.Path() + "/evil"), {"item/escape", "x"}},
        {LinkEntry("item/escape", "../../outside"), {"item/escape/deeper/evil", "x"}},
        {LinkEntry("item/escape", outside.Path()), FolderEntry("item/escape")},
    };
    // The five cases are a file below the link, a folder below it, a file in the link's place, an
    // entry two levels below a relative link, and a folder in the link's place; each must fail
    // with an error naming the symbolic link and leave outside empty.
    for (size_t i = 0; i < archives.size(); i++) {
        SCOPED_TRACE(i);
        std::string error;
        EXPECT_EQ(Unpack(work, MakeZip(archives[i]), into, &error), B_NOT_ALLOWED);
        EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_empty(outside.Path()));
        // Removing into also removes the link the archive made, so the next archive meets no
        // leftover link.
        fs::remove_all(into);
    }

    // A link that was there before.
    fs::create_directories(into);
    // Here the destination already holds item as a link to outside, so the refusal covers links
    // found on disk as well as links the archive created.
    fs::create_symlink(outside.Path(), into + "/item");
    EXPECT_EQ(Unpack(work, MakeZip({{"item/evil", "x"}}), into), B_NOT_ALLOWED);
    EXPECT_TRUE(fs::is_empty(outside.Path()));
}

TEST(ZipUnpacker, EncryptedEntriesAreRefusedAndNoOtherKindIsMade)
{
    scratch::Dir work;
    const std::string into = work / "into";
    ZipEntry secret{"item/secret", "0123456789abcdef"};
    // Flag bit 0 of a zip entry marks it encrypted; such an entry must fail with B_BAD_DATA and
    // leave no file.
    secret.flags = 1;
    std::string error;
    EXPECT_EQ(Unpack(work, MakeZip({secret}), into, &error), B_BAD_DATA);
    EXPECT_FALSE(scratch::Exists(into + "/item/secret"));
    EXPECT_NE(error.find("encrypted"), std::string::npos) << error;

    ZipEntry pipe{"item/pipe", ""};
    // 010644 carries the FIFO type bits with permission 0644.
    pipe.mode = 010644;
    // Whatever kind an entry claims, only files, folders and links are ever made.
    Unpack(work, MakeZip({pipe}), into);
    // The status is not checked, only that no FIFO was made; symlink_status looks at the entry
    // itself rather than at anything a link points to.
    EXPECT_FALSE(fs::is_fifo(fs::symlink_status(into + "/item/pipe")));
}

TEST(ZipUnpacker, SizesThatLieAreRefusedWithoutWritingPastThem)
{
    scratch::Dir work;
    const std::string into = work / "into";
    // A bomb: 8 MB of zeros claiming to be 1000 bytes.
    std::string error;
    // The third argument to Deflated is the declared size; 8 << 20 is 8388608 bytes, far above the
    // declared 1000.
    EXPECT_EQ(Unpack(work, MakeZip({Deflated("item/bomb", std::string(8 << 20, '\0'), 1000)}), into,
                     &error),
              B_BAD_DATA);
    // The file may exist after the refusal, but it holds no more than the declared 1000 bytes, so
    // writing stopped at the declared size.
    EXPECT_LE(fs::file_size(into + "/item/bomb"), 1000u);
    fs::remove_all(into);

    // Data shorter than claimed, stored or deflated.
    ZipEntry stored{"item/short", "ten bytes!"};
    // A stored entry of 10 bytes declaring 20 fails because the data runs out before the declared
    // size.
    stored.declared = 20;
    EXPECT_EQ(Unpack(work, MakeZip({stored}), into, &error), B_BAD_DATA);
    fs::remove_all(into);
    // Deflated data of 5000 bytes declaring 6000 must fail the same way.
    EXPECT_EQ(Unpack(work, MakeZip({Deflated("item/short", std::string(5000, 'a'), 6000)}), into),
              B_BAD_DATA);
}

TEST(ZipUnpacker, DamagedAndTruncatedArchivesFail)
{
    scratch::Dir work;
    const std::string into = work / "into";
    const std::string whole = MakeZip(
        {{"item/a", fixtures::NoiseBytes(4000)}, Deflated("item/b", std::string(9000, 'b'))});
    ZipReader reader;
    // Cuts at 0, 10, 2000 and 30 bytes short of the end; whichever of SetTo or Unpack meets the
    // damage must report B_BAD_DATA, and the same reader is reopened on each cut file.
    for (size_t cut : {size_t(0), size_t(10), size_t(2000), whole.size() - 30}) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(scratch::WriteFile(work / "cut.zip", whole.substr(0, cut)));
        status_t status = reader.SetTo((work / "cut.zip").c_str());
        if (status == B_OK) {
            ZipUnpacker unpacker(into.c_str());
            status = unpacker.Unpack(reader);
        }
        EXPECT_EQ(status, B_BAD_DATA);
    }
    // A flipped byte of data fails the checksum.
    std::string flipped = whole;
    // XOR with 0x55 changes the byte whatever its value and keeps the archive's length, so the
    // change is not caught by any size check.
    flipped[100] = char(flipped[100] ^ 0x55);
    EXPECT_EQ(Unpack(work, flipped, into), B_BAD_DATA);
}

TEST(ZipUnpacker, ExistingFilesAreReplacedAndFoldersKept)
{
    scratch::Dir work;
    const std::string into = work / "into";
    scratch::WriteFile(into + "/item/file", "old contents that are longer");
    scratch::WriteFile(into + "/item/keep", "kept");
    // The new file is shorter than the old one. Reading back exactly new shows it was truncated
    // rather than overwritten in place, and keep, which the archive does not name, stays, so an
    // existing folder is merged into, not cleared.
    ASSERT_EQ(Unpack(work, MakeZip({FolderEntry("item"), {"item/file", "new"}}), into), B_OK);
    EXPECT_EQ(scratch::ReadFile(into + "/item/file"), "new");
    EXPECT_EQ(scratch::ReadFile(into + "/item/keep"), "kept");
    // A file may not stand where a folder is.
    EXPECT_EQ(Unpack(work, MakeZip({{"item", "x"}}), into), B_NOT_ALLOWED);
    // The refused file leaves the folder in place.
    EXPECT_TRUE(fs::is_directory(into + "/item"));
}

TEST(ZipUnpacker, ProgressGrowsToTheArchiveSize)
{
    scratch::Dir work;
    std::vector<ZipEntry> entries;
    // Twenty stored files of 100000 bytes each make an archive of over 2000000 bytes, enough for
    // several progress calls.
    for (int i = 0; i < 20; i++)
        entries.push_back({"item/f" + std::to_string(i), fixtures::NoiseBytes(100000, i + 1)});
    const std::string bytes = MakeZip(entries);
    std::vector<uint64> seen;
    uint64 total = 0;
    ASSERT_EQ(Unpack(work, bytes, work / "into", nullptr,
                     [&](uint64 done, uint64 size) {
                         seen.push_back(done);
                         total = size;
                     }),
              B_OK);
    // The total reported is the archive's size on disk, and done must end there, never decrease,
    // and start below half of it, so progress is reported in steps rather than once at the end.
    EXPECT_EQ(total, bytes.size());
    ASSERT_GT(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), bytes.size());
    EXPECT_LT(seen.front(), bytes.size() / 2);
}

TEST(ZipUnpacker, AStoppedWorkerLeavesByTheExceptionWithNothingOpen)
{
    scratch::Dir work;
    ASSERT_TRUE(
        scratch::WriteFile(work / "a.zip", MakeZip({{"item/a", fixtures::NoiseBytes(300000)}})));
    fs::create_directories(work / "into");
    const int before = CountOpenDescriptors();
    StopContext context;
    // The stop is requested before the worker starts, so the unpack must leave by WorkerStopped
    // rather than return.
    context.RequestStop();
    bool stopped = false;
    std::thread worker([&] {
        // The context is installed on the worker thread itself and cleared before that thread
        // ends.
        StopContext::SetCurrent(&context);
        try {
            // reader and unpacker live inside the try, so their destructors run while
            // WorkerStopped unwinds; the count after join must equal the one taken before, showing
            // every descriptor they opened was closed.
            ZipReader reader;
            ZipUnpacker unpacker((work / "into").c_str());
            if (reader.SetTo((work / "a.zip").c_str()) == B_OK)
                unpacker.Unpack(reader);
        } catch (const WorkerStopped&) {
            stopped = true;
        }
        StopContext::SetCurrent(nullptr);
    });
    worker.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST(ZipUnpacker, UnusableFoldersFail)
{
    scratch::Dir work;
    // A null folder gives B_BAD_VALUE; a missing one gives some other failure.
    EXPECT_EQ(ZipUnpacker(nullptr).InitCheck(), B_BAD_VALUE);
    EXPECT_NE(ZipUnpacker((work / "missing").c_str()).InitCheck(), B_OK);
    ZipReader reader;
    ZipUnpacker unpacker((work / "missing").c_str());
    // Unpack on an unusable unpacker with a reader never opened must fail, not succeed with
    // nothing written.
    EXPECT_NE(unpacker.Unpack(reader), B_OK);
}

TEST(ZipUnpacker, FoldersKeepTheStickyBitAndNothingKeepsSetIdBits)
{
    // stored is the mode in the archive, arrives the mode expected on disk: folders keep the
    // sticky bit 01000 but lose set-user-id 04000 and set-group-id 02000, so 05755 becomes 01755;
    // files lose all three, so 01644 becomes 0644.
    const struct {
        bool folder;
        uint32 stored;
        uint32 arrives;
    } cases[] = {
        {true, 01777, 01777}, {true, 02775, 0775}, {true, 05755, 01755},
        {false, 04755, 0755}, {false, 02711, 0711}, {false, 01644, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored));
        scratch::Dir work;
        ZipEntry entry = c.folder ? FolderEntry("shared", c.stored) : ZipEntry{"tool", "data"};
        // For a file the type bits 0100000 mark it regular; the folder case takes its mode from
        // FolderEntry.
        if (!c.folder)
            entry.mode = 0100000 | c.stored;
        const std::string into = work / "into";
        std::string error;
        ASSERT_EQ(Unpack(work, MakeZip({entry}), into, &error), B_OK) << error;
        struct stat facts;
        ASSERT_EQ(lstat((into + "/" + entry.name).c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, c.arrives);
    }
}

TEST(ZipUnpacker, BackslashNamesOfUnixEntriesStayOneFileWithTheirRecordedTimes)
{
    scratch::Dir work;
    // Without fatHost the entry is a Unix one, so the backslash stays inside the single name
    // back\slash; with fatHost, item\dos is split at the backslash into item/dos.
    ZipEntry odd{"item/back\\slash", "odd"};
    odd.modified = 978307200;
    ZipEntry dos{"item\\dos", "dos"};
    dos.fatHost = true;
    const std::string into = work / "into";
    std::string error;
    ASSERT_EQ(Unpack(work, MakeZip({FolderEntry("item"), odd, dos}), into, &error), B_OK) << error;
    // Only a modification time is recorded: the access time is the same, not 1970 (looked
    // at before anything reads the file).
    struct stat facts;
    ASSERT_EQ(stat((into + "/item/back\\slash").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mtime, 978307200);
    EXPECT_EQ(facts.st_atime, 978307200);
    EXPECT_EQ(scratch::ReadFile(into + "/item/back\\slash"), "odd");
    EXPECT_EQ(scratch::ReadFile(into + "/item/dos"), "dos");
}

namespace
{

// An archive of count files in folders of ten (each folder recorded read-only after
// its files), with a link and a large deflated file among them; entry number bad (when
// set) has one byte of its data flipped.
std::string ManyEntries(int count, int bad = -1)
{
    // For count 500 this makes folders item/d0 to item/d49, each 0555 folder entry placed before
    // its ten files, the 400000-byte deflated big in item/d25 (i = 250) and link in item/d16 (i =
    // 166) pointing to f165, 552 entries in all.
    std::vector<ZipEntry> entries;
    for (int i = 0; i < count; i++) {
        const std::string folder = "item/d" + std::to_string(i / 10);
        if (i % 10 == 0)
            entries.push_back(FolderEntry(folder, 0555));
        if (i == count / 2)
            entries.push_back(Deflated(folder + "/big", std::string(400000, 'b')));
        if (i == count / 3)
            entries.push_back(LinkEntry(folder + "/link", "f" + std::to_string(i - 1)));
        entries.push_back({folder + "/f" + std::to_string(i), "text of file " + std::to_string(i)});
    }
    std::string bytes = MakeZip(entries);
    if (bad >= 0) {
        const std::string marker = "text of file " + std::to_string(bad);
        // Plain entries are stored, so each file's text appears as-is and in order; find therefore
        // meets file bad's own text first, for example text of file 3 before text of file 30.
        size_t at = bytes.find(marker);
        // at + 2 is the x of text, which XOR 0x20 turns into X, changing the data but not its
        // length.
        bytes[at + 2] = char(bytes[at + 2] ^ 0x20);
    }
    return bytes;
}

// status starts as B_ERROR so a result never filled in does not read as success; made holds the
// entries the unpacker reports, with first as the order key compared below.
struct Unpacked {
    status_t status = B_ERROR;
    std::string error;
    std::vector<ZipUnpacker::Made> made;
};

// Unpacks the archive file into into, on two threads when helped.
Unpacked UnpackFile(const std::string& archive, const std::string& into, bool helped,
                    NodeTagger tagger = NodeTagger())
{
    fs::create_directories(into);
    // Both readers open the same archive file; helper is handed to the unpacker only when helped,
    // so the unhelped run leaves it unused.
    ZipReader reader, helper;
    Unpacked result;
    EXPECT_EQ(reader.SetTo(archive.c_str()), B_OK);
    EXPECT_EQ(helper.SetTo(archive.c_str()), B_OK);
    ZipUnpacker unpacker(into.c_str());
    if (helped)
        unpacker.SetHelperReader(&helper);
    unpacker.SetTagger(std::move(tagger));
    result.status = unpacker.Unpack(reader);
    result.error = unpacker.ErrorText();
    // The made entries are taken after Unpack whatever its status.
    result.made = unpacker.TakeMadeEntries();
    return result;
}

void MakeWritable(const std::string& root)
{
    // Adds owner read, write and search to every real folder so the 0555 folders can be emptied
    // and removed; links are skipped because fs::permissions follows them and would change the
    // folder they point to.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_directory() && !entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
}

} // namespace

TEST(ZipUnpacker, TwoThreadsWriteWhatOneThreadWrites)
{
    scratch::Dir work;
    const std::string archive = work / "many.zip";
    ASSERT_TRUE(scratch::WriteFile(archive, ManyEntries(500)));
    // The same archive unpacked alone into one and with a helper thread into two.
    const Unpacked one = UnpackFile(archive, work / "one", false);
    const Unpacked two = UnpackFile(archive, work / "two", true);
    ASSERT_EQ(one.status, B_OK) << one.error;
    ASSERT_EQ(two.status, B_OK) << two.error;
    // Every file, folder and link once, the folders implied by names among them; a
    // folder the other thread needed first is listed at that thread's entry.
    std::set<std::string> oneNames, twoNames;
    for (const auto& [index, name] : one.made)
        oneNames.insert(name);
    for (const auto& [index, name] : two.made)
        twoNames.insert(name);
    // 500 files, 50 folder entries, big and link make 552; the one more is item, which no entry
    // names but every path implies.
    EXPECT_EQ(one.made.size(), 500u + 50u + 2u + 1u);
    EXPECT_EQ(two.made.size(), one.made.size());
    EXPECT_EQ(twoNames, oneNames);
    // Even with a helper, the list comes back in archive order by index.
    EXPECT_TRUE(std::is_sorted(two.made.begin(), two.made.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    struct stat facts;
    ASSERT_EQ(stat((work / "two/item/d7").c_str(), &facts), 0);
    // item/d7 keeps the 0555 its folder entry recorded although its ten files were written into it
    // afterwards.
    EXPECT_EQ(facts.st_mode & 07777, 0555u);
    // Both trees are made writable the same way before the snapshots, so their permissions still
    // compare equal.
    MakeWritable(work / "one");
    MakeWritable(work / "two");
    EXPECT_EQ(Snapshot(work / "two"), Snapshot(work / "one"));
}

TEST(ZipUnpacker, TwoThreadsReportTheFirstBadEntryOfTheArchive)
{
    scratch::Dir work;
    const struct {
        int bad;
        bool helped;
    } cases[] = {{250, true}, {250, false}, {3, true}, {497, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.bad) + (test.helped ? " helped" : " alone"));
        const std::string archive = work / "bad.zip";
        ASSERT_TRUE(scratch::WriteFile(archive, ManyEntries(500, test.bad)));
        const std::string into = work / "into";
        const Unpacked result = UnpackFile(archive, into, test.helped);
        EXPECT_EQ(result.status, B_BAD_DATA);
        // The closing quote pins the whole name, so a message naming f30 would not pass when f3 is
        // the bad one.
        EXPECT_NE(result.error.find("/f" + std::to_string(test.bad) + "\""), std::string::npos)
            << result.error;
        // The folders were recorded read-only, so they are made writable before removal.
        MakeWritable(into);
        fs::remove_all(into);
    }
}

TEST(ZipUnpacker, AnEntryNamedTwiceKeepsTheLaterOne)
{
    scratch::Dir work;
    std::vector<ZipEntry> entries;
    // The same name appears first and last with 200 entries between them; even with a helper, the
    // file must end with the later entry's text.
    entries.push_back({"item/twice", "first"});
    for (int i = 0; i < 200; i++)
        entries.push_back({"item/f" + std::to_string(i), "x"});
    entries.push_back({"item/twice", "second"});
    ASSERT_TRUE(scratch::WriteFile(work / "twice.zip", MakeZip(entries)));
    const Unpacked result = UnpackFile(work / "twice.zip", work / "into", true);
    ASSERT_EQ(result.status, B_OK) << result.error;
    EXPECT_EQ(scratch::ReadFile(work / "into/item/twice"), "second");
}

TEST(ZipUnpacker, EntriesGetTheirAttributesAndTypesWhileWritten)
{
    scratch::Dir work;
    const std::string archive = work / "tagged.zip";
    ZipEntry script{"item/bin/run", "#!/bin/sh\necho hi\n"};
    script.mode = 0100555;
    ASSERT_TRUE(scratch::WriteFile(
        archive, MakeZip({FolderEntry("item", 0555), script, {"item/data", std::string(600, '\x01')},
                          LinkEntry("item/link", "bin/run")})));
    // The tagger carries two attributes; every node made, including item/bin, which only the
    // script's name implies, and the link, must carry both and a type suited to its kind or
    // content.
    const Unpacked result = UnpackFile(archive, work / "into", false,
                                       NodeTagger({{"InstallBy", "App;1.0;"}, {"InstallId", "42"}}, true));
    ASSERT_EQ(result.status, B_OK) << result.error;
    const struct {
        const char* path;
        const char* type;
    } expected[] = {{"item", "application/x-vnd.Be-directory"},
                    {"item/bin", "application/x-vnd.Be-directory"},
                    {"item/bin/run", "text/x-shellscript"},
                    {"item/data", "application/octet-stream"},
                    {"item/link", "application/x-vnd.Be-symlink"}};
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.path);
        BNode node((std::string(work / "into") + "/" + entry.path).c_str());
        ASSERT_EQ(node.InitCheck(), B_OK);
        std::string value;
        EXPECT_EQ(node.ReadAttrString("InstallBy", &value), B_OK);
        EXPECT_EQ(value, "App;1.0;");
        EXPECT_EQ(node.ReadAttrString("InstallId", &value), B_OK);
        EXPECT_EQ(value, "42");
        char type[B_MIME_TYPE_LENGTH] = {};
        EXPECT_EQ(BNodeInfo(&node).GetType(type), B_OK);
        EXPECT_STREQ(type, entry.type);
    }
    MakeWritable(work / "into");
}
