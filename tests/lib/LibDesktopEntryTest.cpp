/*
 * Checks LibDesktopEntry: the order of keys in its text and the escaping of their values, the
 * quoting of Exec arguments, file URIs, and which names count as displayable. One test runs a
 * quoted path through the shell to show that it arrives as a single argument.
 */
#include "LibDesktopEntry.h"

#include "Scratch.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(LibDesktopEntry, TextKeepsTheOrderOfKeysAndEscapesValues)
{
    LibDesktopEntry entry;
    entry.Set("Type", "Application");
    entry.Set("Name", " Two\tlines\nback\\slash");
    entry.Set("Type", "Link"); // a key set again keeps its place
    // A leading space becomes \s, a tab becomes \t, a newline becomes \n and a backslash is
    // doubled. Get returns the value unescaped.
    EXPECT_EQ(entry.Text(), "[Desktop Entry]\nType=Link\nName=\\sTwo\\tlines\\nback\\\\slash\n");
    EXPECT_EQ(entry.Get("Name"), " Two\tlines\nback\\slash");
    EXPECT_EQ(entry.Get("Missing"), "");
}

TEST(LibDesktopEntry, ExecArgumentsAreQuotedOnlyWhereTheSpecificationAsks)
{
    // A plain path stays bare.
    EXPECT_EQ(LibDesktopEntry::QuoteArgument("/opt/tool/bin/run"), "/opt/tool/bin/run");
    // A space makes the argument double-quoted.
    EXPECT_EQ(LibDesktopEntry::QuoteArgument("/home/a b/My Tool"), "\"/home/a b/My Tool\"");
    EXPECT_EQ(LibDesktopEntry::QuoteArgument("/x/$HOME `id` \"q\" \\"),
              "\"/x/\\$HOME \\`id\\` \\\"q\\\" \\\\\"");
    // A percent sign is doubled even when the argument needs no quotes.
    EXPECT_EQ(LibDesktopEntry::QuoteArgument("/x/100%"), "/x/100%%");
    // An empty argument becomes a pair of quotes, so it still counts as an argument.
    EXPECT_EQ(LibDesktopEntry::QuoteArgument(""), "\"\"");

    LibDesktopEntry entry;
    entry.SetExec({"/bin/sh", "/home/a b/it's \\ here"});
    // The file's own escaping doubles the backslash the argument's quoting wrote.
    EXPECT_EQ(entry.Text(), "[Desktop Entry]\nExec=/bin/sh \"/home/a b/it's \\\\\\\\ here\"\n");
}

TEST(LibDesktopEntry, ExecLineRunsThePathWhateverItHolds)
{
    // A shell's reading of the line stands in for the desktop's: both undo the same
    // quotes; a path full of shell characters must arrive as one argument and run nothing.
    scratch::Dir dir("exec $(touch injected) 'q' `x`");
    std::string program = dir / "say \"hi\" & $PATH;";
    ASSERT_TRUE(scratch::WriteFile(program, "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\n"));
    // The script must be executable for the shell to run it by path.
    chmod(program.c_str(), 0755);
    std::string quoted = LibDesktopEntry::QuoteArgument(program);
    // std::system hands the quoted line to /bin/sh. The script then writes "ran" into its own
    // folder.
    ASSERT_EQ(std::system(quoted.c_str()), 0) << quoted;
    EXPECT_EQ(scratch::ReadFile(dir / "ran"), "ran\n");
    EXPECT_FALSE(scratch::Exists(dir / "injected"));
}

TEST(LibDesktopEntry, FileUrisEncodeEverythingButPlainCharacters)
{
    EXPECT_EQ(LibDesktopEntry::FileUri("/home/u/My Docs/a#b%c.txt"),
              "file:///home/u/My%20Docs/a%23b%25c.txt");
    // Each UTF-8 byte is percent-encoded on its own, in upper-case hex.
    EXPECT_EQ(LibDesktopEntry::FileUri("/caf\xC3\xA9"), "file:///caf%C3%A9");
}

TEST(LibDesktopEntry, DisplayableNamesAreUtf8WithoutControls)
{
    EXPECT_TRUE(LibDesktopEntry::IsDisplayable("Example"));
    EXPECT_TRUE(LibDesktopEntry::IsDisplayable("Caf\xC3\xA9 \xE2\x82\xAC"));
    // A stray invalid byte, an overlong encoding, a truncated sequence and a control character
    // each make a name undisplayable.
    EXPECT_FALSE(LibDesktopEntry::IsDisplayable("bad\xFFname"));
    EXPECT_FALSE(LibDesktopEntry::IsDisplayable("over\xC0\xAFlong"));
    EXPECT_FALSE(LibDesktopEntry::IsDisplayable("cut\xE2\x82"));
    EXPECT_FALSE(LibDesktopEntry::IsDisplayable("tab\there"));
}
