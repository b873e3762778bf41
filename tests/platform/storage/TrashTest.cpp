/*
 * Checks the trash helpers against real files: where the files and info folders lie, the text of
 * an info record, and how MoveEntry moves an entry into the files folder while writing a matching
 * .trashinfo record. IsNameTaken is checked before and after moves; a record with no trashed entry
 * still holds its name.
 */
#include "Trash.h"
#include "Directory.h"
#include "FindDirectory.h"
#include "Path.h"
#include "Scratch.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

TEST(Trash, FolderIsTheTrashDirectory)
{
    BPath path;
    ASSERT_EQ(find_directory(B_TRASH_DIRECTORY, &path), B_OK);
    EXPECT_EQ(Trash::FilesFolder(), path.Path());
    EXPECT_EQ(Trash::InfoFolder(), scratch::Home() + "/.local/share/Trash/info");
}

TEST(Trash, InfoRecordEncodesThePathAndDate)
{
    // mktime counts tm_year from 1900 and tm_mon from zero, so month 2 prints as 03; a tm_isdst of
    // -1 lets mktime choose daylight time, so the record shows the same fields.
    struct tm local = {};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    time_t when = mktime(&local);
    // Space becomes %20, the percent sign %25 and the two high bytes %C3%A4, while slashes stay as
    // they are.
    EXPECT_EQ(Trash::InfoText("/home/u/My Notes%1\xC3\xA4.txt", when),
              "[Trash Info]\nPath=/home/u/My%20Notes%251%C3%A4.txt\n"
              "DeletionDate=2024-03-05T07:08:09\n");
}

TEST(Trash, MoveEntryWritesRecordAndRefusesTakenNames)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "Notes", "first"));
    ASSERT_TRUE(scratch::WriteFile(dir / "other/Notes", "second"));
    EXPECT_FALSE(Trash::IsNameTaken("Notes"));
    ASSERT_EQ(Trash::MoveEntry((dir / "Notes").c_str(), "Notes", false), B_OK);
    EXPECT_FALSE(scratch::Exists(dir / "Notes"));
    EXPECT_EQ(scratch::ReadFile(Trash::TrashPath("Notes")), "first");
    std::string info = scratch::ReadFile(Trash::InfoFolder() + "/Notes.trashinfo");
    // Only the start of the record is compared, since the deletion time depends on when the test
    // runs.
    EXPECT_EQ(info.find("[Trash Info]\nPath=" + dir.Path() + "/Notes\nDeletionDate="), 0u);
    EXPECT_TRUE(Trash::IsNameTaken("Notes"));

    // With the last argument false a taken name is refused and the source stays; with it true the
    // older trashed entry is replaced.
    EXPECT_EQ(Trash::MoveEntry((dir / "other/Notes").c_str(), "Notes", false), B_FILE_EXISTS);
    EXPECT_TRUE(scratch::Exists(dir / "other/Notes"));
    ASSERT_EQ(Trash::MoveEntry((dir / "other/Notes").c_str(), "Notes copy", false), B_OK);
    ASSERT_TRUE(scratch::WriteFile(dir / "Notes", "third"));
    ASSERT_EQ(Trash::MoveEntry((dir / "Notes").c_str(), "Notes", true), B_OK);
    EXPECT_EQ(scratch::ReadFile(Trash::TrashPath("Notes")), "third");
    // Removes both trashed entries and their records so the names are free again.
    unlink(Trash::TrashPath("Notes").c_str());
    unlink(Trash::TrashPath("Notes copy").c_str());
    Trash::RemoveInfo("Notes");
    Trash::RemoveInfo("Notes copy");
}

TEST(Trash, FoldersAreTrashedWholeAndAnOrphanRecordTakesTheName)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "App/bin/app", "x"));
    ASSERT_EQ(Trash::MoveEntry((dir / "App").c_str(), "App", false), B_OK);
    EXPECT_EQ(scratch::ReadFile(Trash::TrashPath("App") + "/bin/app"), "x");
    ASSERT_TRUE(scratch::WriteFile(Trash::InfoFolder() + "/Lonely.trashinfo", "[Trash Info]\n"));
    EXPECT_TRUE(Trash::IsNameTaken("Lonely"));
    ASSERT_TRUE(scratch::WriteFile(dir / "App2", ""));
    // Dot-dot and names holding a slash are refused with B_BAD_VALUE.
    EXPECT_EQ(Trash::MoveEntry((dir / "App2").c_str(), "..", false), B_BAD_VALUE);
    EXPECT_EQ(Trash::MoveEntry((dir / "App2").c_str(), "a/b", false), B_BAD_VALUE);
    EXPECT_EQ(Trash::MoveEntry((dir / "missing").c_str(), "missing", false), B_ENTRY_NOT_FOUND);
    EXPECT_FALSE(scratch::Exists(Trash::InfoFolder() + "/missing.trashinfo"));
}

TEST(Trash, AnotherDeviceIsLeftToTheCaller)
{
    scratch::Dir dir;
    std::string mount = dir / "mnt";
    ASSERT_EQ(create_directory(mount.c_str(), 0755), B_OK);
    // Mounting needs privileges the test may lack; GTEST_SKIP then ends the test.
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount tmpfs here";
    ASSERT_TRUE(scratch::WriteFile(mount + "/file", "x"));
    // No copy is made across devices: the file stays and its name is not taken.
    EXPECT_EQ(Trash::MoveEntry((mount + "/file").c_str(), "file", false), B_CROSS_DEVICE_LINK);
    EXPECT_TRUE(scratch::Exists(mount + "/file"));
    EXPECT_FALSE(Trash::IsNameTaken("file"));
    // MNT_DETACH unmounts lazily, even while something still holds the mount.
    umount2(mount.c_str(), MNT_DETACH);
}
