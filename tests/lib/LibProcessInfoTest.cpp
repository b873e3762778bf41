/*
 * Tests the process helpers against what the system reports directly: the program's own folder,
 * changing the current directory, and the login name.
 */
#include "LibProcessInfo.h"

#include "Path.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>

TEST(LibProcessInfo, WorkingDirectoryIsTheProgramsFolderNotTheCurrentOne)
{
    BPath folder;
    ASSERT_TRUE(LibGetWorkingDirectory(folder));
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The folder joined with the program's short name must equal the target of /proc/self/exe, so
    // the current directory plays no part in the result.
    EXPECT_EQ(std::string(folder.Path()) + "/" + program_invocation_short_name, program);
}

TEST(LibProcessInfo, ChangeDirectoryOnlyToExistingFolders)
{
    scratch::Dir dir;
    std::string before = std::filesystem::current_path().string();
    // A failed change leaves the current directory as it was; a plain file is refused just like a
    // missing folder.
    EXPECT_FALSE(LibChangeDirectory((dir / "missing").c_str()));
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "x"));
    EXPECT_FALSE(LibChangeDirectory((dir / "file").c_str()));
    EXPECT_TRUE(LibChangeDirectory(dir.Path().c_str()));
    EXPECT_EQ(std::filesystem::current_path().string(), dir.Path());
    // Restoring the old directory keeps later tests from running inside this test's scratch
    // folder.
    ASSERT_TRUE(LibChangeDirectory(before.c_str()));
}

TEST(LibProcessInfo, LoginNameIsKnown)
{
    LibString name;
    EXPECT_TRUE(LibGetLogin(name));
    EXPECT_GT(name.Length(), 0);
}
