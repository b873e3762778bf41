#include "SystemCalls.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

TEST(SystemCalls, ErrnoMapsToTheStatusCallersCompareWith)
{
    EXPECT_EQ(StatusFromErrno(0), B_OK);
    EXPECT_EQ(StatusFromErrno(ENOENT), B_ENTRY_NOT_FOUND);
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
    EXPECT_EQ(StatusFromErrno(-1), B_ERROR);
}

TEST(SystemCalls, FailedCallsReturnTheMappedStatusAndLeaveOutputsAlone)
{
    scratch::Dir dir("calls");
    FileDescriptor fd;
    EXPECT_EQ(SystemCalls::Open((dir / "missing").c_str(), O_RDONLY | O_CLOEXEC, &fd),
              B_ENTRY_NOT_FOUND);
    EXPECT_FALSE(fd.IsValid());
    EXPECT_EQ(SystemCalls::MakeFolder(dir.Path().c_str(), 0755), B_FILE_EXISTS);
    struct stat st = {};
    st.st_size = 42;
    EXPECT_EQ(SystemCalls::GetLinkStat((dir / "missing").c_str(), &st), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(st.st_size, 42);
    std::string resolved = "kept";
    EXPECT_EQ(SystemCalls::RealPath((dir / "missing").c_str(), &resolved), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(resolved, "kept");
}
