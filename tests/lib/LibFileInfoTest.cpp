/*
 * Tests the file helpers: byte counts turned into text, entry sizes with and without attributes,
 * application version text, and stored MIME types with their readable kinds. Local helpers format
 * sizes, read a folder's own node size, look up a kind through an entry_ref, and write version
 * records through BAppFileInfo.
 */
#include "LibFileInfo.h"

#include "AppFileInfo.h"
#include "LibFile.h"
#include "LibPath.h"
#include "Node.h"
#include "Scratch.h"
#include "TypeIdentifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Formats count with the given number of decimals and returns the result as a std::string.
std::string Bytes(long count, int decimals)
{
    LibString text;
    LibConvertBytes(count, text, decimals);
    return text.String();
}

long FolderNodeSize(const std::string& path)
{
    struct stat st;
    // lstat measures the entry itself without following a link. It gives -1 when the call fails.
    return lstat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

std::string Kind(const std::string& path, bool description = true)
{
    entry_ref ref;
    // A path that yields no entry_ref shows up as "<no ref>", apart from any kind.
    if (!LibGetEntryRef(path.c_str(), ref))
        return "<no ref>";
    char buffer[B_MIME_TYPE_LENGTH];
    // With description set, the buffer gets a readable kind; without it, the stored MIME type,
    // which may be empty.
    LibGetMimeType(ref, buffer, description);
    return buffer;
}

void WriteVersion(const std::string& path, uint32 major, uint32 middle, uint32 minor,
                  uint32 variety)
{
    BAppFileInfo info;
    // A failed ASSERT here ends only this helper, and the calling test goes on.
    ASSERT_EQ(info.SetTo(path.c_str()), B_OK);
    version_info version;
    version.major = major;
    version.middle = middle;
    version.minor = minor;
    version.variety = variety;
    ASSERT_EQ(info.SetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
}

} // namespace

TEST(LibConvertBytes, BoundariesBelongToTheSmallerUnit)
{
    EXPECT_EQ(Bytes(0, 1), "0.0 bytes");
    EXPECT_EQ(Bytes(512, 1), "512.0 bytes");
    // Exactly 1024 still counts as bytes. 1025 is the first value shown in KB, as 1025/1024
    // rounded to 1.0.
    EXPECT_EQ(Bytes(1024, 1), "1024.0 bytes");
    EXPECT_EQ(Bytes(1025, 1), "1.0 KB");
    EXPECT_EQ(Bytes(1536, 1), "1.5 KB");
    EXPECT_EQ(Bytes(1048576, 1), "1024.0 KB");
    EXPECT_EQ(Bytes(1048577, 1), "1.0 MB");
    EXPECT_EQ(Bytes(5242880, 1), "5.0 MB");
    EXPECT_EQ(Bytes(5242880, 0), "5 MB");
    EXPECT_EQ(Bytes(1536, 3), "1.500 KB");
}

TEST(LibConvertBytes, LargeNegativeAndOddDecimalsStayBounded)
{
    // Three gibibytes still read in MB, since there is no larger unit, and the count needs more
    // than 32 bits.
    EXPECT_EQ(Bytes(3L * 1024 * 1024 * 1024, 1), "3072.0 MB"); // beyond 32 bits
    EXPECT_EQ(Bytes(-5, 1), "-5.0 bytes");
    // Negative decimals act as 0, so 1.5 KB rounds to "2 KB".
    EXPECT_EQ(Bytes(1536, -4), "2 KB");
    // A request for 500 decimals yields 20.
    EXPECT_EQ(Bytes(1, 500), "1.00000000000000000000 bytes");
}

TEST(LibEntrySize, MissingEntryIsZeroAndFileIsItsLength)
{
    scratch::Dir dir;
    EXPECT_EQ(LibEntrySize((dir / "missing").c_str(), true), 0);
    EXPECT_EQ(LibEntrySize("", true), 0);
    // A missing path, an empty path and a null path each give 0.
    EXPECT_EQ(LibEntrySize(nullptr, false), 0);
    ASSERT_TRUE(scratch::WriteFile(dir / "file", std::string(3000, 'x')));
    EXPECT_EQ(LibEntrySize((dir / "file").c_str(), false), 3000);
}

TEST(LibEntrySize, EmptyFolderIsItsOwnNodeSize)
{
    scratch::Dir dir;
    ASSERT_TRUE(Libmkdir((dir / "empty").c_str()));
    EXPECT_EQ(LibEntrySize((dir / "empty").c_str(), false), FolderNodeSize(dir / "empty"));
}

TEST(LibEntrySize, FoldersSumEverythingInsideAndAttributesWhenAsked)
{
    scratch::Dir dir;
    std::string root = dir / "tree";
    ASSERT_TRUE(scratch::WriteFile(root + "/a", std::string(100, 'a')));
    ASSERT_TRUE(scratch::WriteFile(root + "/sub/b", std::string(250, 'b')));
    ASSERT_TRUE(scratch::WriteFile(dir / "outside", std::string(5000, 'o')));
    ASSERT_EQ(symlink((dir / "outside").c_str(), (root + "/link").c_str()), 0);
    // The path text's length is what lstat reports as a symbolic link's size, since a link stores
    // its target path.
    long linkSize = long((dir / "outside").size());
    long nodes = FolderNodeSize(root) + FolderNodeSize(root + "/sub");
    long plain = LibEntrySize(root.c_str(), false);
    EXPECT_EQ(plain, nodes + 100 + 250 + linkSize); // the link counts as itself

    BNode file((root + "/sub/b").c_str());
    std::string tag = "0123456789";
    ASSERT_EQ(file.WriteAttrString("InstallBy", &tag), B_OK);
    BNode link((root + "/link").c_str());
    ASSERT_EQ(link.WriteAttrString("InstallBy", &tag), B_OK);
    EXPECT_EQ(LibEntrySize(root.c_str(), false), plain);
    // The two 10-byte attributes, one on the file and one on the link itself, add 20 only when
    // attributes are asked for.
    EXPECT_EQ(LibEntrySize(root.c_str(), true), plain + 20);
}

TEST(LibGetAppVersion, VersionTextWithItsVariety)
{
    scratch::Dir dir;
    std::string app = dir / "app";
    ASSERT_TRUE(scratch::WriteFile(app, ""));
    // A file with no version record gives empty text.
    EXPECT_STREQ(LibGetAppVersion(app.c_str()).String(), ""); // no version record
    WriteVersion(app, 2, 0, 1, B_GOLDEN_MASTER_VERSION);
    EXPECT_STREQ(LibGetAppVersion(app.c_str()).String(), "2.0.1 Gold");
    // Varieties 0 to 4 map to Dev through Gold, and 5 and 6 add no suffix.
    const char* suffixes[] = {" Dev", " Alpha", " Beta", " Gamma", " Gold", "", ""};
    for (uint32 variety = 0; variety <= 6; variety++) {
        WriteVersion(app, 1, 0, 2, variety);
        EXPECT_EQ(std::string(LibGetAppVersion(app.c_str()).String()),
                  std::string("1.0.2") + suffixes[variety])
            << variety;
    }
    WriteVersion(app, 3000000000u, 1, 0, B_FINAL_VERSION);
    // The major number prints as unsigned, so 3000000000 does not turn negative.
    EXPECT_STREQ(LibGetAppVersion(app.c_str()).String(), "3000000000.1.0");
    EXPECT_STREQ(LibGetAppVersion((dir / "missing").c_str()).String(), "");
    EXPECT_STREQ(LibGetAppVersion(dir.Path().c_str()).String(), "");
    // The test program has no version record of its own.
    EXPECT_STREQ(LibGetAppVersion(nullptr).String(), "");
}

TEST(LibGetMimeType, StoredTypeOrItsKind)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "notes.txt", "plain words\n"));
    // With no stored type, the raw type is empty and the kind reads "Unknown".
    EXPECT_EQ(Kind(dir / "notes.txt", false), "");
    EXPECT_EQ(Kind(dir / "notes.txt"), "Unknown");
    ASSERT_TRUE(LibSetMimeType((dir / "notes.txt").c_str(), "text/plain"));
    EXPECT_EQ(Kind(dir / "notes.txt", false), "text/plain");
    // A stored text/plain type still has the kind "Unknown".
    EXPECT_EQ(Kind(dir / "notes.txt"), "Unknown");

    ASSERT_TRUE(Libmkdir((dir / "folder").c_str()));
    EXPECT_EQ(Kind(dir / "folder"), "Folder"); // recognised without a stored type
    ASSERT_TRUE(Libmimeset((dir / "folder").c_str()));
    // Libmimeset stores the directory type on the folder.
    EXPECT_EQ(Kind(dir / "folder", false), TypeIdentifier::kDirectoryType);
    EXPECT_EQ(Kind(dir / "folder"), "Folder");

    ASSERT_TRUE(LibCopy("/bin/true", (dir / "app").c_str()));
    EXPECT_EQ(Kind(dir / "app"), "Application"); // the word for programs here
    ASSERT_TRUE(LibSetMimeType((dir / "app").c_str(), "text/plain"));
    // Once a type is stored, it decides the kind instead of the file's content.
    EXPECT_EQ(Kind(dir / "app"), "Unknown"); // the stored type rules

    ASSERT_EQ(symlink("notes.txt", (dir / "link").c_str()), 0);
    // The link is reported as a link, not as the text file it points to.
    EXPECT_EQ(Kind(dir / "link"), "Symbolic Link");
    EXPECT_EQ(Kind(dir / "missing"), "Unknown");
    // A missing entry reads "Unknown" as a kind and empty as a raw type.
    EXPECT_EQ(Kind(dir / "missing", false), "");
}
