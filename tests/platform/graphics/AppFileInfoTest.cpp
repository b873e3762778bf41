/*
 * Checks how BAppFileInfo stores version and signature. It covers the flattened version record and
 * its bounded parsing. It also checks that version and signature are written both as attributes
 * and as resources of an executable, with reads falling back to the resources. Standard icons are
 * read from attributes into colour-mapped bitmaps. CopyOfTrue gives each test a real executable to
 * change, and Version fills a version_info from its parts.
 */
#include "AppFileInfo.h"
#include "Resources.h"
#include "Scratch.h"
#include "TypeConstants.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

std::string CopyOfTrue(const scratch::Dir& dir)
{
    std::string path = dir / "app";
    // Copies the bytes of /bin/true so the tests can add resources to a real executable without
    // touching the system file.
    scratch::WriteFile(path, scratch::ReadFile("/bin/true"));
    chmod(path.c_str(), 0755);
    return path;
}

version_info Version(uint32 major, uint32 middle, uint32 minor, uint32 variety,
                     const char* shortInfo)
{
    version_info info;
    info.major = major;
    info.middle = middle;
    info.minor = minor;
    info.variety = variety;
    // shortInfo must fit short_info with its NUL; the cut-off test below shows that field holds 63
    // characters of text.
    strcpy(info.short_info, shortInfo);
    return info;
}

} // namespace

TEST(AppFileInfo, VersionRecordMatchesTheStoredLayout)
{
    uint8 record[BAppFileInfo::kVersionRecordSize];
    BAppFileInfo::FlattenVersion(Version(1, 2, 3, B_FINAL_VERSION, "1.2.3"), record);
    const uint8 expected[32] = {1, 0, 0, 0, 2,   0,   0,   0,   3,   0, 0, 0, 5, 0, 0, 0,
                                0, 0, 0, 0, '1', '.', '2', '.', '3', 0, 0, 0, 0, 0, 0, 0};
    // The fixed expectation pins the byte order and field offsets of one flattened record.
    EXPECT_EQ(memcmp(record, expected, 32), 0);
    version_info app, system;
    // UnflattenVersions accepts 340 bytes and refuses 339 with B_BAD_DATA; given only one record's
    // worth, it returns the system version zeroed.
    EXPECT_EQ(BAppFileInfo::UnflattenVersions(record, 340, &app, &system), B_OK);
    EXPECT_EQ(app.minor, 3u);
    EXPECT_EQ(system.major, 0u);
    EXPECT_EQ(BAppFileInfo::UnflattenVersions(record, 339, &app, &system), B_BAD_DATA);
    // Texts without a terminator are cut, never over-read.
    memset(record + 20, 'x', 320);
    ASSERT_EQ(BAppFileInfo::UnflattenVersions(record, 340, &app, nullptr), B_OK);
    EXPECT_EQ(strlen(app.short_info), 63u);
    EXPECT_EQ(strlen(app.long_info), 255u);
}

TEST(AppFileInfo, VersionAndSignatureAreWrittenAsResourceAndAttribute)
{
    scratch::Dir dir;
    std::string path = CopyOfTrue(dir);
    {
        BFile file(path.c_str(), B_READ_ONLY);
        BAppFileInfo info(&file);
        ASSERT_EQ(info.InitCheck(), B_OK);
        version_info version = Version(2, 5, 1, B_BETA_VERSION, "2.5.1");
        strcpy(version.long_info, "Velquor 2.5.1");
        ASSERT_EQ(info.SetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
        ASSERT_EQ(info.SetSignature("application/x-vnd.Velquor"), B_OK);
    }
    BNode node(path.c_str());
    attr_info attr;
    ASSERT_EQ(node.GetAttrInfo("BEOS:APP_VERSION", &attr), B_OK);
    EXPECT_EQ(attr.type, B_APP_VERSION_TYPE);
    // 680 bytes match two 340-byte records, the app and system versions that UnflattenVersions
    // reads.
    EXPECT_EQ(attr.size, 680);
    BResources resources(path.c_str());
    ASSERT_EQ(resources.InitCheck(), B_OK);
    const char* name = nullptr;
    size_t size = 0;
    ASSERT_TRUE(resources.GetResourceInfo(B_APP_VERSION_TYPE, 1, &name, &size));
    EXPECT_STREQ(name, "BEOS:APP_VERSION");
    EXPECT_EQ(size, 680u);
    std::vector<uint8> fromAttribute(680);
    ASSERT_EQ(node.ReadAttr("BEOS:APP_VERSION", 0, 0, fromAttribute.data(), 680), 680);
    // The resource bytes must equal the attribute bytes, so either copy can answer.
    EXPECT_EQ(resources.FindResource(B_APP_VERSION_TYPE, 1), fromAttribute);
    // Releases the resource file before the attributes are removed and the file is opened again
    // below.
    resources.Unset();

    // Without the attribute the resource answers.
    ASSERT_EQ(node.RemoveAttr("BEOS:APP_VERSION"), B_OK);
    // With both attributes gone, the reads below can only succeed through the resources.
    ASSERT_EQ(node.RemoveAttr("BEOS:APP_SIG"), B_OK);
    BAppFileInfo info;
    ASSERT_EQ(info.SetTo(path.c_str()), B_OK);
    version_info back;
    ASSERT_EQ(info.GetVersionInfo(&back, B_APP_VERSION_KIND), B_OK);
    EXPECT_EQ(back.major, 2u);
    EXPECT_EQ(back.variety, uint32(B_BETA_VERSION));
    EXPECT_STREQ(back.long_info, "Velquor 2.5.1");
    char signature[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(info.GetSignature(signature), B_OK);
    EXPECT_STREQ(signature, "application/x-vnd.Velquor");
    // The program still runs.
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Adding resources must keep the file executable.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
}

TEST(AppFileInfo, FileWithoutVersionHasNone)
{
    scratch::Dir dir;
    std::string path = CopyOfTrue(dir);
    BAppFileInfo info;
    ASSERT_EQ(info.SetTo(path.c_str()), B_OK);
    version_info version;
    // A plain copy of /bin/true carries neither a version attribute nor a version resource.
    EXPECT_NE(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
    EXPECT_EQ(info.SetTo(static_cast<const char*>(nullptr)), B_BAD_VALUE);
}

TEST(AppFileInfo, StandardIconsAreReadAsColourMappedBitmapsOfTheirSize)
{
    scratch::Dir dir;
    std::string path = dir / "app";
    ASSERT_TRUE(scratch::WriteFile(path, "not a program"));
    BAppFileInfo info;
    ASSERT_EQ(info.SetTo(path.c_str()), B_OK);
    BBitmap icon(BRect(0, 0, 0, 0), B_CMAP8);
    EXPECT_EQ(info.GetIcon(&icon, B_LARGE_ICON), B_ENTRY_NOT_FOUND);

    std::vector<uint8> mini(256);
    for (size_t index = 0; index < mini.size(); index++)
        mini[index] = uint8(index);
    BNode node(path.c_str());
    ASSERT_EQ(node.WriteAttr("BEOS:M:STD_ICON", B_MINI_ICON_TYPE, 0, mini.data(), mini.size()),
              ssize_t(mini.size()));
    // 256 bytes fill a 16 x 16 colour-mapped mini icon; the bitmap, created as 1 x 1, is resized
    // to fit.
    ASSERT_EQ(info.GetIcon(&icon, B_MINI_ICON), B_OK);
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(icon.Height(), 16);
    EXPECT_EQ(icon.ColorSpace(), B_CMAP8);
    EXPECT_EQ(std::vector<uint8>(icon.Bits(), icon.Bits() + 256), mini);

    // A large icon of the wrong length is refused, and the bitmap kept as it was.
    ASSERT_EQ(node.WriteAttr("BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, 0, mini.data(), mini.size()),
              ssize_t(mini.size()));
    // 256 bytes are the mini size, not the large one, so the large icon is refused and the bitmap
    // keeps its 16 x 16 size.
    EXPECT_EQ(info.GetIcon(&icon, B_LARGE_ICON), B_BAD_DATA);
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(info.GetIcon(nullptr, B_LARGE_ICON), B_BAD_VALUE);
}
