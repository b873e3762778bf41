/*
 * Tests the path helpers: turning a path into an entry_ref and back, parent refs and parent paths,
 * child names copied into bounded buffers, and unique temporary names. CounterOf takes a generated
 * leaf apart by finding the process id and a time inside the measured window at its end, which
 * recovers the counter that sits between the prefix and that tail. Each filesystem test uses a
 * fresh scratch folder.
 */
#include "LibPath.h"

#include "Entry.h"
#include "Path.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace
{

// The counter inside a unique leaf "<prefix><counter><pid><seconds>", knowing the
// seconds lie between from and to; -1 when the leaf does not have that form.
long CounterOf(const std::string& leaf, const std::string& prefix, time_t from, time_t to)
{
    if (leaf.compare(0, prefix.size(), prefix) != 0)
        return -1;
    std::string rest = leaf.substr(prefix.size());
    // The clock may tick during the call, so every second from from to to is tried as the tail.
    // The rest must be longer than the tail, so at least one counter digit comes before it.
    for (time_t t = from; t <= to; t++) {
        std::string tail = std::to_string(getpid()) + std::to_string(long(t));
        if (rest.size() > tail.size() &&
            rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0)
            return std::stol(rest.substr(0, rest.size() - tail.size()));
    }
    return -1;
}

} // namespace

TEST(LibPath, EntryRefOfAnEntryNotYetThereNeedsOnlyItsFolder)
{
    scratch::Dir dir;
    entry_ref ref;
    // The leaf need not exist; only its folder must, so the ref carries the name "not yet" and
    // turns back into the same full path.
    EXPECT_TRUE(LibGetEntryRef((dir / "not yet").c_str(), ref));
    EXPECT_EQ(ref.name, "not yet");
    LibString path;
    EXPECT_TRUE(LibGetFullPath(ref, path));
    EXPECT_EQ(std::string(path.String()), dir / "not yet");

    // A failing call must leave ref as it was; a missing folder, an empty path and null each
    // return false without touching it.
    entry_ref untouched = ref;
    EXPECT_FALSE(LibGetEntryRef((dir / "no/folder").c_str(), ref));
    EXPECT_FALSE(LibGetEntryRef("", ref));
    EXPECT_FALSE(LibGetEntryRef(nullptr, ref));
    EXPECT_EQ(ref, untouched);
}

TEST(LibPath, FullPathDoesNotTraverseLinks)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "target", "t"));
    // The link has a relative target; the full path of the link's ref stays at the link and does
    // not resolve to the target.
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    entry_ref ref;
    ASSERT_TRUE(LibGetEntryRef((dir / "link").c_str(), ref));
    BPath path;
    EXPECT_TRUE(LibGetFullPath(ref, path));
    EXPECT_EQ(std::string(path.Path()), dir / "link");
    // A default entry_ref names nothing, so both the BPath and the LibString overloads fail.
    EXPECT_FALSE(LibGetFullPath(entry_ref(), path));
    LibString text("x");
    EXPECT_FALSE(LibGetFullPath(entry_ref(), text));
}

TEST(LibPath, ParentRefNamesTheFolder)
{
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "sub/file", "f"));
    entry_ref ref;
    ASSERT_TRUE(LibGetEntryRef((dir / "sub/file").c_str(), ref));
    entry_ref parent = LibGetParentRef(ref);
    LibString path;
    ASSERT_TRUE(LibGetFullPath(parent, path));
    EXPECT_EQ(std::string(path.String()), dir / "sub");
    // The parent of an empty ref is again an empty ref.
    EXPECT_EQ(LibGetParentRef(entry_ref()), entry_ref());
}

TEST(LibPath, PathOfAFolderWithALeaf)
{
    scratch::Dir dir;
    entry_ref folder;
    ASSERT_TRUE(LibGetEntryRef(dir.Path().c_str(), folder));
    LibString path;
    // Quotes in the leaf pass through unchanged; with a null leaf the folder's own path comes
    // back.
    EXPECT_TRUE(LibGetPath(folder, "leaf 'x'", path));
    EXPECT_EQ(std::string(path.String()), dir / "leaf 'x'");
    EXPECT_TRUE(LibGetPath(folder, nullptr, path));
    EXPECT_EQ(std::string(path.String()), dir.Path());
    EXPECT_FALSE(LibGetPath(entry_ref(), "leaf", path));
}

TEST(LibPath, ParentPathAndChildName)
{
    LibString parent;
    // The parent of "/a" is the root, while the root itself, an empty path and null have no
    // parent.
    EXPECT_TRUE(LibGetParentPath("/a/b c/d", parent));
    EXPECT_STREQ(parent.String(), "/a/b c");
    EXPECT_TRUE(LibGetParentPath("/a", parent));
    EXPECT_STREQ(parent.String(), "/");
    EXPECT_FALSE(LibGetParentPath("/", parent));
    EXPECT_FALSE(LibGetParentPath("", parent));
    EXPECT_FALSE(LibGetParentPath(nullptr, parent));

    char buffer[B_FILE_NAME_LENGTH];
    EXPECT_TRUE(LibGetChildName("/a/b/-leaf \"q\"", buffer));
    EXPECT_STREQ(buffer, "-leaf \"q\"");
    // A trailing slash is ignored, so "/a/b/" names b.
    EXPECT_TRUE(LibGetChildName("/a/b/", buffer));
    EXPECT_STREQ(buffer, "b");
    char small[4];
    // "long" needs 5 bytes with its terminator, one more than the buffer's 4, so the call fails
    // and leaves an empty string; "abc" needs exactly 4 and fits.
    EXPECT_FALSE(LibGetChildName("/a/long", small, sizeof(small)));
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(LibGetChildName("/a/abc", small, sizeof(small)));
    EXPECT_STREQ(small, "abc");
    EXPECT_FALSE(LibGetChildName(nullptr, buffer));
}

TEST(LibUniqueName, LeafJoinsPrefixCounterProcessAndTime)
{
    scratch::Dir dir;
    BPath folder(dir.Path().c_str());
    time_t from = time(nullptr);
    // from and to bracket the call, so CounterOf can try every second the name may carry.
    ASSERT_TRUE(LibUniqueName(folder, "zip"));
    time_t to = time(nullptr);
    BPath parent;
    ASSERT_EQ(folder.GetParent(&parent), B_OK);
    EXPECT_EQ(std::string(parent.Path()), dir.Path());
    long first = CounterOf(folder.Leaf(), "zip", from, to);
    ASSERT_GE(first, 1);
    // The counter stays within 1 to 10000.
    EXPECT_LE(first, 10000);

    BPath next(dir.Path().c_str());
    ASSERT_TRUE(LibUniqueName(next, "zip"));
    long second = CounterOf(next.Leaf(), "zip", from, time(nullptr));
    // A second name in the same process takes the next counter and wraps from 10000 back to 1.
    EXPECT_EQ(second, first == 10000 ? 1 : first + 1);
    // Only a name is produced; no file appears at that path.
    EXPECT_FALSE(scratch::Exists(folder.Path())); // nothing is created
}

TEST(LibUniqueName, EmptyFolderMeansTheTemporaryFolder)
{
    BPath unset;
    // An unset BPath puts the name in the temporary folder, and the leaf starts with the prefix.
    ASSERT_TRUE(LibUniqueName(unset, "help"));
    BPath parent;
    ASSERT_EQ(unset.GetParent(&parent), B_OK);
    EXPECT_EQ(std::string(parent.Path()), scratch::Temp());
    EXPECT_EQ(std::string(unset.Leaf()).rfind("help", 0), 0u);
}

TEST(LibUniqueName, CounterStartsAgainAtOneAfterTenThousand)
{
    BPath probe;
    time_t from = time(nullptr);
    ASSERT_TRUE(LibUniqueName(probe, "c"));
    long counter = CounterOf(probe.Leaf(), "c", from, time(nullptr));
    ASSERT_GE(counter, 1);
    // The counter carries over between calls in the process, so the loop starts from its current
    // value and keeps drawing names until the counter reaches 10000, which makes the next call
    // wrap.
    for (long i = counter; i < 10000; i++) {
        BPath skip;
        ASSERT_TRUE(LibUniqueName(skip, "c"));
    }
    BPath wrapped;
    from = time(nullptr);
    ASSERT_TRUE(LibUniqueName(wrapped, "c"));
    EXPECT_EQ(CounterOf(wrapped.Leaf(), "c", from, time(nullptr)), 1);
}
