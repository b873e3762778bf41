/*
 * Tests the SystemCalls wrappers and FileDescriptor. It checks how errno values map to status
 * codes, that failed calls leave their outputs untouched, and that full reads and writes loop over
 * short transfers. It also covers folder listings, extended attributes, links, renames, tree
 * removal, in-kernel copies, temporary files and the descriptor limit. Sorted makes listings
 * comparable whatever order the folder yields, and FileSizeLimit forces a short write by lowering
 * RLIMIT_FSIZE for the lifetime of one object.
 */
#include "SystemCalls.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

TEST(SystemCalls, ErrnoMapsToTheStatusCallersCompareWith)
{
    EXPECT_EQ(StatusFromErrno(0), B_OK);
    EXPECT_EQ(StatusFromErrno(ENOENT), B_ENTRY_NOT_FOUND);
    // ENODATA, which a missing extended attribute raises, maps to the same status as a missing
    // file; the attribute test below relies on this.
    EXPECT_EQ(StatusFromErrno(ENODATA), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(StatusFromErrno(EEXIST), B_FILE_EXISTS);
    EXPECT_EQ(StatusFromErrno(EACCES), B_PERMISSION_DENIED);
    EXPECT_EQ(StatusFromErrno(EPERM), B_PERMISSION_DENIED);
    EXPECT_EQ(StatusFromErrno(ENOSPC), B_DEVICE_FULL);
    EXPECT_EQ(StatusFromErrno(EDQUOT), B_DEVICE_FULL);
    EXPECT_EQ(StatusFromErrno(EXDEV), B_CROSS_DEVICE_LINK);
    EXPECT_EQ(StatusFromErrno(ENOTDIR), B_NOT_A_DIRECTORY);
    EXPECT_EQ(StatusFromErrno(EISDIR), B_IS_A_DIRECTORY);
    EXPECT_EQ(StatusFromErrno(ENOTEMPTY), B_DIRECTORY_NOT_EMPTY);
    EXPECT_EQ(StatusFromErrno(EROFS), B_READ_ONLY_DEVICE);
    // Both a full per-process table (EMFILE) and a full system-wide table (ENFILE) count as no
    // more descriptors.
    EXPECT_EQ(StatusFromErrno(EMFILE), B_NO_MORE_FDS);
    EXPECT_EQ(StatusFromErrno(ENFILE), B_NO_MORE_FDS);
    EXPECT_EQ(StatusFromErrno(ELOOP), B_LINK_LIMIT);
    EXPECT_EQ(StatusFromErrno(ENAMETOOLONG), B_NAME_TOO_LONG);
    EXPECT_EQ(StatusFromErrno(EINTR), B_INTERRUPTED);
    EXPECT_EQ(StatusFromErrno(EAGAIN), B_WOULD_BLOCK);
    EXPECT_EQ(StatusFromErrno(ENOTSUP), B_UNSUPPORTED);
    EXPECT_EQ(StatusFromErrno(EBUSY), B_BUSY);
    EXPECT_EQ(StatusFromErrno(ETXTBSY), B_BUSY);
    EXPECT_EQ(StatusFromErrno(EPIPE), B_BUSTED_PIPE);
    EXPECT_EQ(StatusFromErrno(EIO), B_IO_ERROR);
    EXPECT_EQ(StatusFromErrno(ENOMEM), B_NO_MEMORY);
    EXPECT_EQ(StatusFromErrno(EINVAL), B_BAD_VALUE);
}

TEST(SystemCalls, ErrnoWithoutAStatusOfItsOwnIsAGeneralError)
{
    EXPECT_EQ(StatusFromErrno(E2BIG), B_ERROR);
    EXPECT_EQ(StatusFromErrno(ENOSYS), B_ERROR);
    EXPECT_EQ(StatusFromErrno(EBADF), B_ERROR);
    EXPECT_EQ(StatusFromErrno(ERANGE), B_ERROR);
    // A value that is no errno at all also falls back to B_ERROR.
    EXPECT_EQ(StatusFromErrno(-1), B_ERROR);
}

TEST(SystemCalls, FailedCallsReturnTheMappedStatusAndLeaveOutputsAlone)
{
    scratch::Dir dir("calls");
    FileDescriptor fd;
    EXPECT_EQ(SystemCalls::Open((dir / "missing").c_str(), O_RDONLY | O_CLOEXEC, &fd),
              B_ENTRY_NOT_FOUND);
    EXPECT_FALSE(fd.IsValid());
    // Creating a folder that already exists maps EEXIST to B_FILE_EXISTS.
    EXPECT_EQ(SystemCalls::MakeFolder(dir.Path().c_str(), 0755), B_FILE_EXISTS);
    struct stat st = {};
    // 42 is a marker: it must survive the failed GetLinkStat, showing that the call wrote nothing
    // to st.
    st.st_size = 42;
    EXPECT_EQ(SystemCalls::GetLinkStat((dir / "missing").c_str(), &st), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(st.st_size, 42);
    // "kept" is a marker that must survive the failed RealPath.
    std::string resolved = "kept";
    EXPECT_EQ(SystemCalls::RealPath((dir / "missing").c_str(), &resolved), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(resolved, "kept");
}

namespace
{

// Takes its argument by value and sorts that copy.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Limits the size of files this process may write, for as long as it lives; a write past
// the limit is cut short, and the next one fails instead of raising a signal.
class FileSizeLimit
{
public:
    // Only the soft limit changes; the hard limit stays at fOld.rlim_max, so the destructor can
    // restore the old soft value without privileges. Ignoring SIGXFSZ turns a write past the limit
    // into an error return instead of a signal that ends the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &fOld);
        fOldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {bytes, fOld.rlim_max};
        // A failed setrlimit is recorded rather than thrown; callers check IsSet.
        fSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Restores both the limit and the handler, even when setting the limit failed.
        setrlimit(RLIMIT_FSIZE, &fOld);
        signal(SIGXFSZ, fOldHandler);
    }
    bool IsSet() const { return fSet; }

private:
    // The limits in force before construction, restored by the destructor.
    struct rlimit fOld = {};
    // The SIGXFSZ handler that was in place before, returned by signal().
    sighandler_t fOldHandler = SIG_DFL;
    bool fSet = false;
};

} // namespace

TEST(SystemCalls, WriteFullLoopsOverShortWritesAndCountsWhatWasWritten)
{
    scratch::Dir dir("write");
    std::string text(10000, 'x');
    FileDescriptor fd;
    ASSERT_EQ(
        SystemCalls::Open((dir / "limited").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, &fd, 0644),
        B_OK);
    size_t done = 0;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.IsSet());
        // The first write stops at the limit; the loop asks again and learns why.
        EXPECT_NE(SystemCalls::WriteFull(fd.Get(), text.data(), text.size(), &done), B_OK);
    }
    // The limit is gone once its scope closes; exactly 4096 of the 10000 bytes went out before the
    // failure.
    EXPECT_EQ(done, 4096u);
    EXPECT_EQ(scratch::ReadFile(dir / "limited").size(), 4096u);

    // Without a limit every byte arrives, at the position or at an offset.
    ASSERT_EQ(SystemCalls::WriteFull(fd.Get(), text.data(), text.size(), &done), B_OK);
    EXPECT_EQ(done, text.size());
    // Writing at offset 0 overwrites the first four bytes without moving the position, so the file
    // begins "headx".
    ASSERT_EQ(SystemCalls::WriteFullAt(fd.Get(), "head", 4, 0), B_OK);
    std::string written = scratch::ReadFile(dir / "limited");
    EXPECT_EQ(written.size(), 4096u + text.size());
    EXPECT_EQ(written.substr(0, 5), "headx");
}

TEST(SystemCalls, WriteFullReportsAFullPipeWithTheBytesItTook)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    // The reader stays open so that a full pipe blocks the write (EAGAIN here) instead of breaking
    // it.
    FileDescriptor reader(ends[0]), writer(ends[1]);
    const int capacity = fcntl(writer.Get(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    std::string text(size_t(capacity) * 2, 'p');
    size_t done = 0;
    // Twice the capacity fills the pipe, after which the non-blocking write fails; done counts
    // exactly one capacity of bytes.
    EXPECT_EQ(SystemCalls::WriteFull(writer.Get(), text.data(), text.size(), &done), B_WOULD_BLOCK);
    EXPECT_EQ(done, size_t(capacity));
}

TEST(SystemCalls, ReadFullGathersPiecesUntilTheEndOfTheFile)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    FileDescriptor reader(ends[0]), writer(ends[1]);
    // A pipe hands its data over in the pieces it was written in.
    ASSERT_EQ(SystemCalls::WriteFull(writer.Get(), "abc", 3), B_OK);
    ASSERT_EQ(SystemCalls::WriteFull(writer.Get(), "de", 2), B_OK);
    char buffer[16] = {};
    size_t done = 0;
    // A single Read returns whatever is available, perhaps only "abc", so only at least one byte
    // is expected.
    ASSERT_EQ(SystemCalls::Read(reader.Get(), buffer, sizeof(buffer), &done), B_OK);
    EXPECT_GE(done, 1u);
    ASSERT_EQ(SystemCalls::WriteFull(writer.Get(), "fgh", 3), B_OK);
    ASSERT_EQ(SystemCalls::WriteFull(writer.Get(), "ij", 2), B_OK);
    // Closing the writer gives the reader an end of file, so ReadFull stops there instead of
    // blocking for the 16 bytes its buffer could hold.
    writer.Close();
    size_t rest = 0;
    ASSERT_EQ(SystemCalls::ReadFull(reader.Get(), buffer + done, sizeof(buffer) - done, &rest),
              B_OK);
    EXPECT_EQ(std::string(buffer, done + rest), "abcdefghij");
    // At the end of the file a read moves nothing and is no error.
    ASSERT_EQ(SystemCalls::ReadFull(reader.Get(), buffer, sizeof(buffer), &rest), B_OK);
    EXPECT_EQ(rest, 0u);
}

TEST(SystemCalls, ReadFullAtStopsAtTheEndAndLeavesThePositionAlone)
{
    scratch::Dir dir("readat");
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "0123456789"));
    FileDescriptor fd;
    ASSERT_EQ(SystemCalls::Open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC, &fd), B_OK);
    char buffer[32] = {};
    size_t done = 0;
    // Asking for 32 bytes from offset 6 of a 10-byte file gives 4 bytes and B_OK: a short count at
    // the end is no error.
    ASSERT_EQ(SystemCalls::ReadFullAt(fd.Get(), buffer, sizeof(buffer), 6, &done), B_OK);
    EXPECT_EQ(std::string(buffer, done), "6789");
    off_t position = -1;
    ASSERT_EQ(SystemCalls::Seek(fd.Get(), 0, SEEK_CUR, &position), B_OK);
    // Reading at an offset leaves the descriptor position at 0.
    EXPECT_EQ(position, 0);
}

TEST(SystemCalls, FolderListingsLeaveOutTheDotEntriesAndTheFolderPosition)
{
    scratch::Dir dir("list");
    ASSERT_TRUE(scratch::WriteFile(dir / "a", ""));
    ASSERT_TRUE(scratch::WriteFile(dir / "b c", ""));
    // Only "." and ".." are dropped; a name that starts with a dot, such as .hidden, is listed.
    ASSERT_EQ(SystemCalls::MakeFolder((dir / ".hidden").c_str(), 0755), B_OK);
    const std::vector<std::string> expected = {".hidden", "a", "b c"};
    std::vector<std::string> names;
    ASSERT_EQ(SystemCalls::ListFolder(dir.Path().c_str(), &names), B_OK);
    EXPECT_EQ(Sorted(names), expected);

    FileDescriptor folder;
    ASSERT_EQ(SystemCalls::Open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, &folder),
              B_OK);
    // Listing twice through the same descriptor reads the folder from its start each time.
    for (int round = 0; round < 2; round++) {
        names.clear();
        ASSERT_EQ(SystemCalls::ListFolderAt(folder.Get(), &names), B_OK);
        EXPECT_EQ(Sorted(names), expected);
    }
    names = {"kept"};
    // Listing a plain file fails with B_NOT_A_DIRECTORY and leaves names untouched.
    EXPECT_EQ(SystemCalls::ListFolder((dir / "a").c_str(), &names), B_NOT_A_DIRECTORY);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST(SystemCalls, AttributesRoundTripAndSayWhyTheyAreMissing)
{
    scratch::Dir dir("attributes");
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "data"));
    FileDescriptor fd;
    ASSERT_EQ(SystemCalls::Open((dir / "file").c_str(), O_RDWR | O_CLOEXEC, &fd), B_OK);
    status_t status = SystemCalls::SetAttribute(fd.Get(), "user.test.one", "value", 5);
    // The test is skipped when the scratch file system keeps no user attributes.
    if (status == B_UNSUPPORTED)
        GTEST_SKIP() << "the scratch file system keeps no user attributes";
    ASSERT_EQ(status, B_OK);
    // An attribute with an empty value is allowed and is read back empty below.
    ASSERT_EQ(SystemCalls::SetAttribute(fd.Get(), "user.test.empty", "", 0), B_OK);
    // XATTR_CREATE refuses a name that already exists.
    EXPECT_EQ(SystemCalls::SetAttribute(fd.Get(), "user.test.one", "x", 1, XATTR_CREATE),
              B_FILE_EXISTS);

    std::vector<uint8> value;
    ASSERT_EQ(SystemCalls::GetAttribute(fd.Get(), "user.test.one", &value), B_OK);
    EXPECT_EQ(std::string(value.begin(), value.end()), "value");
    ASSERT_EQ(SystemCalls::GetLinkAttribute((dir / "file").c_str(), "user.test.empty", &value),
              B_OK);
    EXPECT_TRUE(value.empty());
    // ENODATA for a missing attribute comes back as B_ENTRY_NOT_FOUND.
    EXPECT_EQ(SystemCalls::GetAttribute(fd.Get(), "user.test.missing", &value), B_ENTRY_NOT_FOUND);

    std::vector<std::string> names;
    ASSERT_EQ(SystemCalls::ListAttributes(fd.Get(), &names), B_OK);
    // Other attributes the file may carry are filtered out, so only this test's two names are
    // compared.
    std::erase_if(names, [](const std::string& name) { return !name.starts_with("user.test."); });
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"user.test.empty", "user.test.one"}));

    ASSERT_EQ(SystemCalls::RemoveAttribute(fd.Get(), "user.test.one"), B_OK);
    // Removing the same attribute twice fails the second time with B_ENTRY_NOT_FOUND.
    EXPECT_EQ(SystemCalls::RemoveAttribute(fd.Get(), "user.test.one"), B_ENTRY_NOT_FOUND);

    // A link keeps no user attributes whatever its permissions: refused, not denied.
    ASSERT_EQ(SystemCalls::Symlink("file", (dir / "link").c_str()), B_OK);
    EXPECT_EQ(SystemCalls::SetLinkAttribute((dir / "link").c_str(), "user.test.one", "v", 1),
              B_NOT_ALLOWED);
    // PlainStatus folds B_NOT_ALLOWED into B_PERMISSION_DENIED and passes B_UNSUPPORTED through
    // unchanged.
    EXPECT_EQ(SystemCalls::PlainStatus(B_NOT_ALLOWED), B_PERMISSION_DENIED);
    EXPECT_EQ(SystemCalls::PlainStatus(B_UNSUPPORTED), B_UNSUPPORTED);
}

TEST(SystemCalls, LinksAndPathsAreReadWhateverTheirLength)
{
    scratch::Dir dir("links");
    // A link target need not exist, so a made-up 3000-byte name can be stored and read back.
    std::string target(3000, 't');
    ASSERT_EQ(SystemCalls::Symlink(target.c_str(), (dir / "long").c_str()), B_OK);
    std::string read;
    ASSERT_EQ(SystemCalls::ReadLink((dir / "long").c_str(), &read), B_OK);
    EXPECT_EQ(read, target);

    FileDescriptor folder;
    ASSERT_EQ(SystemCalls::Open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, &folder),
              B_OK);
    // "short" dangles until "file" is created below, after which RealPath can resolve it.
    ASSERT_EQ(SystemCalls::SymlinkAt("file", folder.Get(), "short"), B_OK);
    ASSERT_EQ(SystemCalls::ReadLinkAt(folder.Get(), "short", &read), B_OK);
    EXPECT_EQ(read, "file");

    ASSERT_TRUE(scratch::WriteFile(dir / "file", ""));
    std::string resolved;
    ASSERT_EQ(SystemCalls::RealPath((dir / "short").c_str(), &resolved), B_OK);
    std::string expected;
    ASSERT_EQ(SystemCalls::RealPath((dir / "file").c_str(), &expected), B_OK);
    // Resolving the link gives the same path as resolving the file it names.
    EXPECT_EQ(resolved, expected);
    std::string working;
    ASSERT_EQ(SystemCalls::GetWorkingFolder(&working), B_OK);
    EXPECT_EQ(working.front(), '/');
}

TEST(SystemCalls, RenamesRefuseToReplaceWhenAskedAndTreesGoWithoutFollowingLinks)
{
    scratch::Dir dir("rename");
    ASSERT_TRUE(scratch::WriteFile(dir / "one", "1"));
    ASSERT_TRUE(scratch::WriteFile(dir / "two", "2"));
    FileDescriptor folder;
    ASSERT_EQ(SystemCalls::Open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, &folder),
              B_OK);
    status_t status =
        SystemCalls::RenameAt(folder.Get(), "one", folder.Get(), "two", RENAME_NOREPLACE);
    if (status != B_BAD_VALUE) { // a file system that cannot refuse atomically says so
        EXPECT_EQ(status, B_FILE_EXISTS);
        EXPECT_EQ(scratch::ReadFile(dir / "two"), "2");
    }
    // Without RENAME_NOREPLACE the rename replaces "two".
    ASSERT_EQ(SystemCalls::RenameAt(folder.Get(), "one", folder.Get(), "two"), B_OK);
    EXPECT_EQ(scratch::ReadFile(dir / "two"), "1");

    scratch::Dir outside("outside");
    ASSERT_TRUE(scratch::WriteFile(outside / "kept", "k"));
    ASSERT_TRUE(scratch::WriteFile(dir / "tree/deep/leaf", "l"));
    // The link inside the tree points at a folder outside it; "kept" surviving shows that
    // RemoveTree removed the link without following it.
    ASSERT_EQ(SystemCalls::Symlink(outside.Path().c_str(), (dir / "tree/deep/out").c_str()), B_OK);
    ASSERT_EQ(SystemCalls::RemoveTree((dir / "tree").c_str()), B_OK);
    EXPECT_FALSE(scratch::Exists(dir / "tree"));
    EXPECT_TRUE(scratch::Exists(outside / "kept"));
    // Removing a tree that is already gone reports B_ENTRY_NOT_FOUND.
    EXPECT_EQ(SystemCalls::RemoveTree((dir / "tree").c_str()), B_ENTRY_NOT_FOUND);
}

TEST(SystemCalls, InKernelCopiesEndWithNothingMoved)
{
    scratch::Dir dir("copy");
    std::string text(100000, 'c');
    ASSERT_TRUE(scratch::WriteFile(dir / "from", text));
    FileDescriptor from, to;
    ASSERT_EQ(SystemCalls::Open((dir / "from").c_str(), O_RDONLY | O_CLOEXEC, &from), B_OK);
    ASSERT_EQ(SystemCalls::Open((dir / "to").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, &to, 0600),
              B_OK);
    size_t total = 0;
    for (;;) {
        size_t done = 0;
        // Each call moves at most 1 MiB from the current positions; the 100000 bytes may take one
        // call or several, and a call that moves 0 bytes marks the end.
        status_t status = SystemCalls::CopyRange(from.Get(), to.Get(), 1 << 20, &done);
        if (status == B_UNSUPPORTED)
            GTEST_SKIP() << "no in-kernel copy between these files";
        ASSERT_EQ(status, B_OK);
        if (done == 0)
            break;
        total += done;
    }
    EXPECT_EQ(total, text.size());
    EXPECT_EQ(scratch::ReadFile(dir / "to"), text);
}

TEST(SystemCalls, TemporaryFilesGetANameOfTheirOwn)
{
    scratch::Dir dir("temporary");
    // The trailing XXXXXX is replaced in place in path by the generated name.
    std::string path = dir / "spool-XXXXXX";
    FileDescriptor fd;
    ASSERT_EQ(SystemCalls::MakeTemporaryFile(&path, O_CLOEXEC, &fd), B_OK);
    EXPECT_TRUE(fd.IsValid());
    EXPECT_EQ(path.find("XXXXXX"), std::string::npos);
    EXPECT_TRUE(scratch::Exists(path));
    std::string bad = dir / "no-pattern";
    FileDescriptor none;
    // Without the XXXXXX pattern the call fails with B_BAD_VALUE and path keeps its old text.
    EXPECT_EQ(SystemCalls::MakeTemporaryFile(&bad, O_CLOEXEC, &none), B_BAD_VALUE);
    EXPECT_EQ(bad, dir / "no-pattern");
}

TEST(FileDescriptor, OwnsOneDescriptorAcrossMovesUntilClosedOrReleased)
{
    scratch::Dir dir("descriptor");
    ASSERT_TRUE(scratch::WriteFile(dir / "file", "x"));
    FileDescriptor first;
    ASSERT_EQ(SystemCalls::Open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC, &first), B_OK);
    const int raw = first.Get();
    // The move leaves the source holding nothing, so only one object ever closes the descriptor.
    FileDescriptor second(std::move(first));
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(second.Get(), raw);
    first = std::move(second);
    EXPECT_EQ(first.Get(), raw);
    EXPECT_EQ(first.Close(), B_OK);
    EXPECT_FALSE(first.IsValid());
    // A second Close on an empty object returns B_NO_INIT instead of closing anything.
    EXPECT_EQ(first.Close(), B_NO_INIT);
    // The number is free again: the descriptor really was closed.
    EXPECT_EQ(fcntl(raw, F_GETFD), -1);

    int released = -1;
    {
        FileDescriptor scoped;
        ASSERT_EQ(SystemCalls::Open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC, &scoped), B_OK);
        // Release hands ownership to the caller, so the end of the scope does not close the
        // descriptor.
        released = scoped.Release();
        EXPECT_FALSE(scoped.IsValid());
    }
    EXPECT_NE(fcntl(released, F_GETFD), -1);
    EXPECT_EQ(SystemCalls::Close(released), B_OK);
    EXPECT_EQ(SystemCalls::Close(released), B_ERROR); // EBADF has no status of its own
    {
        FileDescriptor scoped;
        ASSERT_EQ(SystemCalls::Open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC, &scoped), B_OK);
        // Get gives up nothing: the descriptor is closed when scoped goes out of scope.
        released = scoped.Get();
    }
    EXPECT_EQ(fcntl(released, F_GETFD), -1);
}

TEST(SystemCalls, TheDescriptorLimitIsRaisedToItsHardLimit)
{
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // Lowers the soft limit to at most 256 while keeping the hard limit. For example, a hard limit
    // of 4096 gives a soft limit of 256, which RaiseDescriptorLimit should bring back up to 4096.
    struct rlimit lowered = {std::min<rlim_t>(before.rlim_max, 256), before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    EXPECT_EQ(SystemCalls::RaiseDescriptorLimit(), B_OK);
    struct rlimit after;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
    // Restores the limits this process started with.
    setrlimit(RLIMIT_NOFILE, &before);
}
