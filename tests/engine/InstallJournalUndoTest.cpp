// Undoing a run from its journal: only entries the run placed, as it placed them, go;
// what the user put among them or in their place stays and is named.
#include "InstallJournal.h"

#include "Scratch.h"
#include "TreeOps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// kId is passed to Begin and also written as the installation attribute by MarkAsTheRuns; that
// attribute is how Undo tells the run's entries apart from the user's.
constexpr const char* kTag = "Example;1.0;;;;";
constexpr const char* kId = "0123456789abcdef0123456789abcdef";

// An ASSERT here returns only from this helper; the streamed path names the entry that failed.
void MarkAsTheRuns(const std::string& path)
{
    ASSERT_EQ(TreeOps::Tag(path, {{InstallJournal::kInstallationAttribute, kId}}, nullptr), B_OK)
        << path;
}

// A chain of levels folders "p000/p001/..." below root, each holding a file; the
// deepest path, made with open folder handles as it is longer than any path call takes.
std::string MakeDeepTree(const std::string& root, int levels)
{
    // Each level makes the subfolder and a file "f" in the current folder, then opens the
    // subfolder and closes its parent, so at most two handles are open at once. The modulo keeps
    // names at four characters for the 8-byte buffer; repeated names sit under different parents.
    // The loop stops if an open fails.
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    std::string path = root;
    for (int level = 0; level < levels && folder >= 0; level++) {
        char name[8];
        snprintf(name, sizeof(name), "p%03d", level % 1000);
        mkdirat(folder, name, 0755);
        int file = openat(folder, "f", O_WRONLY | O_CREAT, 0644);
        close(file);
        int next = openat(folder, name, O_RDONLY | O_DIRECTORY);
        close(folder);
        folder = next;
        path += std::string("/") + name;
    }
    close(folder);
    return path;
}

} // namespace

// With runs true, a tagged file is noted, moved in and never confirmed, and Undo removes it. With
// runs false, the note stays but nothing moves; the user's untagged file later takes the place, so
// it stays and is reported in kept.
TEST(InstallJournalUndo, AnUnconfirmedMoveIntoAFreePlaceIsUndoneOnlyWhenTheEntryIsTheRuns)
{
    struct Case {
        bool runs;
        bool expectGone;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        scratch::Dir install("undo-unconfirmed");
        scratch::Dir place("undo-place");
        InstallJournal journal;
        ASSERT_EQ(journal.Begin(install.Path(), "Example", "1.0", kTag, kId), B_OK);
        const std::string target = place / "Tool";
        // Moved in by the run (marked before), or made by the user after the run died.
        if (c.runs) {
            scratch::WriteFile(install / "Tool", "tool");
            MarkAsTheRuns(install / "Tool");
        }
        // Noting comes before the rename, so the journal holds a record even when a cut falls
        // between the two steps.
        journal.NotePlaced(target); // its confirmation is lost to the power cut
        if (c.runs) {
            ASSERT_EQ(TreeOps::Rename(install / "Tool", target), B_OK);
        }
        journal.Close();
        if (!c.runs)
            scratch::WriteFile(target, "the user's tool");
        std::vector<std::string> kept;
        // An empty result from Undo is what these tests treat as success, and the install folder
        // is removed afterwards.
        EXPECT_TRUE(InstallJournal::Undo(install.Path(), InstallJournal::kUndoRun, &kept).empty());
        EXPECT_EQ(!scratch::Exists(target), c.expectGone) << c.runs;
        EXPECT_EQ(kept.size(), c.expectGone ? 0u : 1u);
        EXPECT_FALSE(scratch::Exists(install.Path()));
    }
}

TEST(InstallJournalUndo, NestedFoldersTheRunMadeGoUnlessTheUserFilledThem)
{
    // Folders are noted parent first. With the user's file in a/b/c, the folders c, b and a stay
    // because they are not empty; a/d goes either way.
    for (bool userFile : {false, true}) {
        scratch::Dir install("undo-nested");
        scratch::Dir home("undo-home");
        InstallJournal journal;
        ASSERT_EQ(journal.Begin(install.Path(), "Example", "1.0", kTag, kId), B_OK);
        for (const char* folder : {"a", "a/b", "a/b/c", "a/d"}) {
            // Each folder is noted before it is made, the same order as a placed entry.
            journal.Note({"folder", home / folder});
            ASSERT_EQ(mkdir((home / folder).c_str(), 0755), 0);
        }
        journal.Close();
        if (userFile)
            scratch::WriteFile(home / "a/b/c/mine", "mine");
        EXPECT_TRUE(InstallJournal::Undo(install.Path(), InstallJournal::kUndoRun).empty());
        EXPECT_EQ(scratch::Exists(home / "a/b/c"), userFile);
        EXPECT_FALSE(scratch::Exists(home / "a/d"));
        EXPECT_EQ(scratch::Exists(home / "a"), userFile);
        if (userFile) {
            EXPECT_EQ(scratch::ReadFile(home / "a/b/c/mine"), "mine");
        }
    }
}

TEST(InstallJournalUndo, UserFilesInAPlacedTreeStayOrMoveToSavedFilesWhenItsPlaceIsNeeded)
{
    // Without a saved original, the user's files stay in home/Docs/Guide. When the user's old Docs
    // was saved and confirmed, its place is needed for the restore, so the user's files move to
    // "Saved Files/Docs (kept 2)" and the old Docs returns to home/Docs.
    for (bool originalComesBack : {false, true}) {
        scratch::Dir install("undo-keep");
        scratch::Dir home("undo-keep-home");
        scratch::WriteFile(install / "Docs/Guide/intro.txt", "intro");
        MarkAsTheRuns(install / "Docs");
        if (originalComesBack)
            scratch::WriteFile(install / "Saved Files/Docs", "the user's old Docs");
        InstallJournal journal;
        ASSERT_EQ(journal.Begin(install.Path(), "Example", "1.0", kTag, kId), B_OK);
        if (originalComesBack)
            journal.Confirm(journal.Note({"saved", home / "Docs", install / "Saved Files/Docs"}));
        int32 placed = journal.NotePlaced(home / "Docs");
        ASSERT_EQ(TreeOps::Rename(install / "Docs", home / "Docs"), B_OK);
        journal.ConfirmPlaced(placed, home / "Docs");
        journal.Close();
        // The user's work among the placed entries, and a placed file the user changed
        // (written later than the journal's last record).
        scratch::WriteFile(home / "Docs/Guide/my-notes.txt", "notes");
        scratch::WriteFile(home / "Docs/Guide/intro.txt", "intro, changed");
        struct stat journalStat;
        ASSERT_EQ(stat((install / ".velquor-journal").c_str(), &journalStat), 0);
        // The changed file's modification time is set 60 s past the journal's own, so it counts as
        // written after the last record even on coarse clocks.
        struct timespec later[2] = {journalStat.st_mtim, journalStat.st_mtim};
        later[1].tv_sec += 60;
        ASSERT_EQ(utimensat(AT_FDCWD, (home / "Docs/Guide/intro.txt").c_str(), later, 0), 0);
        std::vector<std::string> kept;
        EXPECT_TRUE(InstallJournal::Undo(install.Path(), InstallJournal::kUndoRun, &kept).empty());
        EXPECT_EQ(kept.size(), 2u);
        std::string where =
            originalComesBack ? install / "Saved Files/Docs (kept 2)/Guide" : home / "Docs/Guide";
        EXPECT_EQ(scratch::ReadFile(where + "/my-notes.txt"), "notes") << originalComesBack;
        EXPECT_EQ(scratch::ReadFile(where + "/intro.txt"), "intro, changed");
        if (originalComesBack) {
            EXPECT_EQ(scratch::ReadFile(home / "Docs"), "the user's old Docs");
        }
    }
}

TEST(InstallJournalUndo, DeepPlacedTreesAreUndoneWhole)
{
    // At 1100 levels of five-byte steps ("/pNNN") the deepest path passes 5500 bytes, longer than
    // the 4096-byte path limit of Linux path calls.
    for (int levels : {100, 1100}) {
        scratch::Dir install("undo-deep");
        scratch::Dir place("undo-deep-place");
        ASSERT_EQ(mkdir((install / "Deep").c_str(), 0755), 0);
        MakeDeepTree(install / "Deep", levels);
        MarkAsTheRuns(install / "Deep");
        InstallJournal journal;
        ASSERT_EQ(journal.Begin(install.Path(), "Example", "1.0", kTag, kId), B_OK);
        int32 placed = journal.NotePlaced(place / "Deep");
        ASSERT_EQ(TreeOps::Rename(install / "Deep", place / "Deep"), B_OK);
        journal.ConfirmPlaced(placed, place / "Deep");
        journal.Close();
        EXPECT_TRUE(InstallJournal::Undo(install.Path(), InstallJournal::kUndoRun).empty());
        EXPECT_FALSE(scratch::Exists(place / "Deep")) << levels;
    }
}

TEST(InstallJournalUndo, MovesWhoseRecordsAPowerCutTookAreFoundByTheRunsId)
{
    // Both placements are confirmed. Cutting the file right after the "into" line for the place
    // keeps that announcement but drops the records of a and b. Undo then finds them by the kId
    // attribute, while the untagged "mine" stays and is not reported as kept.
    for (bool recordsLost : {false, true}) {
        scratch::Dir install("undo-lost");
        scratch::Dir place("undo-lost-place");
        scratch::WriteFile(place / "mine", "the user's");
        InstallJournal journal;
        ASSERT_EQ(journal.Begin(install.Path(), "Example", "1.0", kTag, kId), B_OK);
        for (const char* leaf : {"a", "b"}) {
            scratch::WriteFile(install / leaf, leaf);
            MarkAsTheRuns(install / leaf);
            int32 placed = journal.NotePlaced(place / leaf, install / leaf);
            ASSERT_EQ(TreeOps::Rename(install / leaf, place / leaf), B_OK);
            journal.ConfirmPlaced(placed, place / leaf);
        }
        journal.Close();
        // The folder's announcement is on the disk; a power cut takes what followed it.
        const std::string file = install / InstallJournal::kFileName;
        const std::string text = scratch::ReadFile(file);
        const size_t into = text.find("into\t" + place.Path() + "\n");
        ASSERT_NE(into, std::string::npos) << text;
        if (recordsLost) {
            // The +1 keeps the announcement's own line end, so the line stays whole.
            ASSERT_EQ(truncate(file.c_str(), off_t(text.find('\n', into) + 1)), 0);
        }
        std::vector<std::string> kept;
        EXPECT_TRUE(InstallJournal::Undo(install.Path(), InstallJournal::kUndoRun, &kept).empty());
        EXPECT_FALSE(scratch::Exists(place / "a")) << recordsLost;
        EXPECT_FALSE(scratch::Exists(place / "b")) << recordsLost;
        EXPECT_EQ(scratch::ReadFile(place / "mine"), "the user's");
        EXPECT_TRUE(kept.empty());
        EXPECT_FALSE(scratch::Exists(install.Path()));
    }
}
