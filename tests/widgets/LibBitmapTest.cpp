/*
 * Checks LibBitmap::SetTo, which picks an icon from what a path or open node is and fills the
 * bitmap with the pixels PaintIcon gives for that kind. The fixture makes a folder, a document, an
 * executable, links to the folder and the executable, and a dangling link. Results are compared
 * byte for byte with freshly painted icons. A missing entry, or a bitmap that is not CMAP8, leaves
 * the pixels as they were.
 */
#include "LibBitmap.h"

#include "IconArtwork.h"
#include "Node.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The pixels of a fresh 32 x 32 icon bitmap after SetTo(path).
std::vector<uint8> IconOf(const std::string& path, icon_size size = B_LARGE_ICON)
{
    // The icon_size value also serves as the side length, so B_LARGE_ICON gives 32 x 32 here and
    // B_MINI_ICON 16 x 16.
    LibBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_CMAP8);
    // Prefilling with 7 makes any pixel that SetTo did not touch show up in the comparison.
    std::fill(bitmap.Bits(), bitmap.Bits() + bitmap.BitsLength(), 7);
    bitmap.SetTo(path.c_str(), size);
    return std::vector<uint8>(bitmap.Bits(), bitmap.Bits() + bitmap.BitsLength());
}

std::vector<uint8> Painted(IconKind kind, bool link, int size = 32)
{
    BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_CMAP8);
    // The result is ignored because only CMAP8 bitmaps reach this helper.
    PaintIcon(bitmap, kind, link);
    return std::vector<uint8>(bitmap.Bits(), bitmap.Bits() + bitmap.BitsLength());
}

class EntryIcons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(fDir / "folder");
        scratch::WriteFile(fDir / "document", "text\n");
        scratch::WriteFile(fDir / "program", "#!/bin/sh\n");
        // Adding the owner execute bit is what sets this entry apart from the document, which the
        // test expects to get the application icon.
        fs::permissions(fDir / "program", fs::perms::owner_exec, fs::perm_options::add);
        fs::create_directory_symlink("folder", fDir / "to-folder");
        fs::create_symlink("program", fDir / "to-program");
        fs::create_symlink("gone", fDir / "dangling");
    }
    scratch::Dir fDir{"icons"};
};

} // namespace

TEST_F(EntryIcons, EachKindOfEntryGetsItsIcon)
{
    EXPECT_EQ(IconOf(fDir / "folder"), Painted(IconKind::kFolder, false));
    EXPECT_EQ(IconOf(fDir / "document"), Painted(IconKind::kDocument, false));
    EXPECT_EQ(IconOf(fDir / "program"), Painted(IconKind::kApplication, false));
    EXPECT_EQ(IconOf(fDir / "folder", B_MINI_ICON), Painted(IconKind::kFolder, false, 16));
}

TEST_F(EntryIcons, ALinkShowsWhatItPointsToWithTheLinkMark)
{
    EXPECT_EQ(IconOf(fDir / "to-folder"), Painted(IconKind::kFolder, true));
    EXPECT_EQ(IconOf(fDir / "to-program"), Painted(IconKind::kApplication, true));
    // A link to nothing is still a link: a document with the mark.
    EXPECT_EQ(IconOf(fDir / "dangling"), Painted(IconKind::kDocument, true));
}

TEST_F(EntryIcons, AMissingEntryLeavesThePixelsAsTheyWere)
{
    std::vector<uint8> pixels = IconOf(fDir / "missing");
    // 1024 bytes of 7 means that no pixel changed and that the 32-pixel rows carry no padding.
    EXPECT_EQ(pixels, std::vector<uint8>(32 * 32, 7));
    // So does a bitmap that cannot take the icon.
    LibBitmap wide(BRect(0, 0, 31, 31), B_RGB32);
    std::vector<uint8> before(wide.Bits(), wide.Bits() + wide.BitsLength());
    wide.SetTo((fDir / "folder").c_str(), B_LARGE_ICON);
    EXPECT_EQ(std::vector<uint8>(wide.Bits(), wide.Bits() + wide.BitsLength()), before);
}

TEST_F(EntryIcons, AnOpenNodeGetsTheIconOfWhatItIs)
{
    BNode folder((fDir / "folder").c_str());
    LibBitmap bitmap(BRect(0, 0, 31, 31), B_CMAP8);
    bitmap.SetTo(folder, B_LARGE_ICON);
    EXPECT_EQ(std::vector<uint8>(bitmap.Bits(), bitmap.Bits() + bitmap.BitsLength()),
              Painted(IconKind::kFolder, false));
}
