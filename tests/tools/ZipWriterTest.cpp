// The builder's zip writer: what unzip restores from its archives, byte-identical output
// for the same tree, clamped times and the Zip64 end records of large archives.
#include "BuilderFixtures.h"

#include "LibArchive.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using namespace builder_fixtures;

namespace
{

// Keeps what is written in memory.
class MemorySink : public BResourceSink
{
public:
    // Appends every write at the end, so Position grows with it and the writer can later go back
    // with WriteAt.
    status_t Write(const void* data, size_t size) override
    {
        const uint8* bytes = static_cast<const uint8*>(data);
        fBytes.insert(fBytes.end(), bytes, bytes + size);
        return B_OK;
    }
    // Only overwrites bytes already written: a range that reaches past the end, such as offset 10
    // with size 8 on 12 bytes, gets B_BAD_VALUE instead of growing the buffer.
    status_t WriteAt(uint64 offset, const void* data, size_t size) override
    {
        if (offset + size > fBytes.size())
            return B_BAD_VALUE;
        std::memcpy(fBytes.data() + offset, data, size);
        return B_OK;
    }
    uint64 Position() const override { return fBytes.size(); }

    // Copies the bytes as they are, zeros included, so the result can be compared or saved as the
    // archive.
    std::string Text() const { return std::string(fBytes.begin(), fBytes.end()); }

private:
    std::vector<uint8> fBytes;
};

// Sets both access and modification time to whole seconds; AT_SYMLINK_NOFOLLOW gives a link the
// time itself instead of passing it on to the target.
void SetTime(const std::string& path, time_t seconds)
{
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The archive of source under name, written into a file of folder.
std::string Archive(const std::string& source, const std::string& name, const std::string& archive,
                    int64 clamp = -1)
{
    MemorySink sink;
    // A clamp of -1, the default here, is what the tests pass when they ask for no clamping.
    ZipWriter writer(sink, clamp);
    std::string problem;
    // These are EXPECTs rather than ASSERTs, so the bytes are still saved and returned for the
    // caller to inspect after a failure.
    EXPECT_EQ(writer.Add(source, name, false, &problem), B_OK) << problem;
    EXPECT_EQ(writer.Finish(&problem), B_OK) << problem;
    scratch::WriteFile(archive, sink.Text());
    return sink.Text();
}

// With reverse set, the same entries are created in the opposite order, so two trees differ only
// in how they were made.
void MakeTree(const std::string& root, bool reverse)
{
    std::vector<std::string> names = {"a.txt", "b.bin", "c"};
    if (reverse)
        std::reverse(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == "c") {
            fs::create_directories(root + "/c/empty");
            scratch::WriteFile(root + "/c/tool", "#!/bin/sh\necho tool\n");
            fs::permissions(root + "/c/tool",
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
            fs::create_symlink("../a.txt", root + "/c/to-a");
            scratch::WriteFile(root + "/c/empty.txt", "");
        } else {
            // Each file is 100000 copies of its first letter followed by its name; for example,
            // a.txt holds 100000 'a' then "a.txt". That makes it large but highly compressible.
            scratch::WriteFile(root + "/" + name, std::string(100000, name[0]) + name);
        }
    }
    // Times are set only after everything exists, because creating entries inside a folder changes
    // the folder's time; the empty path stands for the root itself.
    for (const char* path :
         {"/a.txt", "/b.bin", "/c/tool", "/c/to-a", "/c/empty.txt", "/c/empty", "/c", ""})
        SetTime(root + path, 1400000000);
}

} // namespace

TEST(ZipWriter, UnzipRestoresContentsModesLinksAndTimes)
{
    scratch::Dir work("zip-restore");
    MakeTree(work / "tree", false);
    Archive(work / "tree", "Tree", work / "tree.zip");
    scratch::Dir out("zip-restore-out");
    ASSERT_TRUE(LibUnzip((work / "tree.zip").c_str(), out.Path().c_str()));
    EXPECT_EQ(Tree(out / "Tree"), Tree(work / "tree"));
    // Masking with perms::all keeps only the permission bits, which must come back as 0750.
    EXPECT_EQ(fs::status(out / "Tree/c/tool").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(fs::read_symlink(out / "Tree/c/to-a"), "../a.txt");
    EXPECT_TRUE(fs::is_directory(out / "Tree/c/empty"));
    struct stat facts;
    ASSERT_EQ(stat((out / "Tree/a.txt").c_str(), &facts), 0);
    // 1400000000 is the time MakeTree gave every entry, so it must survive the round trip.
    EXPECT_EQ(facts.st_mtime, 1400000000);
    // The archive tests clean with the tool too.
    EXPECT_EQ(std::system(("unzip -tq " + ShellQuoted(work / "tree.zip") + " >/dev/null").c_str()),
              0);
}

TEST(ZipWriter, TheSameTreeGivesTheSameBytesWhateverOrderItWasMadeIn)
{
    scratch::Dir work("zip-same");
    MakeTree(work / "one", false);
    // Same contents and times as the first tree, created in reverse order.
    MakeTree(work / "two", true);
    const std::string one = Archive(work / "one", "Tree", work / "one.zip");
    const std::string two = Archive(work / "two", "Tree", work / "two.zip");
    // Byte equality means that nothing in the archive may depend on the order in which the entries
    // were created.
    EXPECT_TRUE(one == two);
    // Compressible data is compressed.
    EXPECT_LT(one.size(), 20000u);
}

TEST(ZipWriter, LaterTimesAreClampedWhenAsked)
{
    scratch::Dir work("zip-clamp");
    scratch::WriteFile(work / "new.txt", "new\n");
    SetTime(work / "new.txt", 1700000000);
    scratch::WriteFile(work / "old.txt", "old\n");
    SetTime(work / "old.txt", 900000000);
    // The clamp of 1000000000 falls between the two times: new.txt at 1700000000 is later and must
    // come back clamped, while old.txt at 900000000 is earlier and must be kept.
    Archive(work / "new.txt", "new.txt", work / "new.zip", 1000000000);
    Archive(work / "old.txt", "old.txt", work / "old.zip", 1000000000);
    scratch::Dir out("zip-clamp-out");
    ASSERT_TRUE(LibUnzip((work / "new.zip").c_str(), out.Path().c_str()));
    ASSERT_TRUE(LibUnzip((work / "old.zip").c_str(), out.Path().c_str()));
    struct stat facts;
    ASSERT_EQ(stat((out / "new.txt").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mtime, 1000000000);
    ASSERT_EQ(stat((out / "old.txt").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mtime, 900000000);
}

TEST(ZipWriter, MoreEntriesThanTheClassicRecordsCountUseZip64EndRecords)
{
    scratch::Dir work("zip-many");
    scratch::WriteFile(work / "one", "1");
    // This is above 65535, the largest count the classic 16-bit entry fields can hold, so the
    // writer must add Zip64 end records.
    constexpr int kEntries = 66000;
    MemorySink sink;
    ZipWriter writer(sink);
    std::string problem;
    // One small file stored under many names: as many entries as a large tree.
    for (int i = 0; i < kEntries; i++)
        ASSERT_EQ(writer.Add(work / "one", "e" + std::to_string(i), false, &problem), B_OK);
    ASSERT_EQ(writer.Finish(&problem), B_OK) << problem;
    const std::string bytes = sink.Text();
    // Both Zip64 end records must appear somewhere in the output.
    EXPECT_NE(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("PK\x06\x07", 4)), std::string::npos);
    scratch::WriteFile(work / "many.zip", bytes);
    const std::string archive = ShellQuoted(work / "many.zip");
    EXPECT_EQ(std::system(("unzip -tqq " + archive).c_str()), 0);
    const std::string listing = work / "listing";
    ASSERT_EQ(std::system(("unzip -Z1 " + archive + " > " + ShellQuoted(listing)).c_str()), 0);
    const std::string names = scratch::ReadFile(listing);
    EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), kEntries);
    // The last listed name is the last one added, e65999; sorted by name, e9999 would come last,
    // so the entries keep the order of the Add calls. "e65999\n" is 7 bytes long.
    EXPECT_EQ(names.substr(names.size() - 7), "e65999\n");
}

TEST(ZipWriter, RefusesEntryNamesWithFoldersAndMissingSources)
{
    scratch::Dir work("zip-refuse");
    scratch::WriteFile(work / "a.txt", "a");
    MemorySink sink;
    ZipWriter writer(sink);
    std::string problem;
    // An entry name must be a single component, so a name with a slash and an empty name are both
    // refused.
    EXPECT_EQ(writer.Add(work / "a.txt", "x/a.txt", false, &problem), B_BAD_VALUE);
    EXPECT_EQ(writer.Add(work / "a.txt", "", false, &problem), B_BAD_VALUE);
    EXPECT_EQ(writer.Add(work / "gone", "gone", false, &problem), B_ENTRY_NOT_FOUND);
    // The problem text names the missing source.
    EXPECT_NE(problem.find("gone"), std::string::npos);
    // Finish is never called and every Add failed, so the sink must still be empty, which shows
    // that refused entries write nothing.
    EXPECT_EQ(sink.Position(), 0u);
}
