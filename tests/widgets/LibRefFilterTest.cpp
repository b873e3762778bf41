/*
 * These tests cover an entry filter. It accepts an entry when its MIME type exactly matches one
 * that was added, or, once all files are allowed, when its stat mode marks it as a regular file.
 * Each test builds its own filter and passes a default entry_ref along with a made-up stat.
 */
#include "LibRefFilter.h"

#include <gtest/gtest.h>

namespace
{

// Returns a zero-filled stat with only the mode set, which is all the filter is given to judge the
// node by.
struct stat StatOf(mode_t mode)
{
    struct stat st {
    };
    st.st_mode = mode;
    return st;
}

} // namespace

TEST(LibRefFilter, AcceptsOnlyTheTypesAdded)
{
    LibRefFilter filter;
    entry_ref ref;
    struct stat folder = StatOf(S_IFDIR | 0755);
    struct stat file = StatOf(S_IFREG | 0644);
    // A new filter has no types, so it accepts nothing.
    EXPECT_FALSE(filter.Filter(&ref, nullptr, &folder, "application/x-vnd.Be-directory"));
    filter.AddType("application/x-vnd.Be-directory");
    EXPECT_TRUE(filter.Filter(&ref, nullptr, &folder, "application/x-vnd.Be-directory"));
    // The file's type was never added, so it is rejected.
    EXPECT_FALSE(filter.Filter(&ref, nullptr, &file, "text/plain"));
    // Types are compared whole.
    EXPECT_FALSE(filter.Filter(&ref, nullptr, &folder, "application/x-vnd.Be-dir"));
    // An entry with a null type is rejected.
    EXPECT_FALSE(filter.Filter(&ref, nullptr, &folder, nullptr));
}

TEST(LibRefFilter, AllFilesMeansEveryPlainFileButNotOtherNodes)
{
    LibRefFilter filter;
    entry_ref ref;
    struct stat file = StatOf(S_IFREG | 0644);
    struct stat folder = StatOf(S_IFDIR | 0755);
    struct stat fifo = StatOf(S_IFIFO | 0644);
    filter.AllowAllFiles(true);
    // With all files allowed, a regular file is accepted whatever its type.
    EXPECT_TRUE(filter.Filter(&ref, nullptr, &file, "application/octet-stream"));
    // A directory is rejected here because its type was never added and it is not a regular file.
    EXPECT_FALSE(filter.Filter(&ref, nullptr, &folder, "application/x-vnd.Be-directory"));
    // A FIFO is not a regular file, so it is rejected even with the same type as the accepted
    // file.
    EXPECT_FALSE(filter.Filter(&ref, nullptr, &fifo, "application/octet-stream"));
    // Without facts about the node, only its type counts.
    EXPECT_FALSE(filter.Filter(&ref, nullptr, nullptr, "text/plain"));
    filter.AllowAllFiles(false);
    // Turning the setting off again rejects the same regular file.
    EXPECT_FALSE(filter.Filter(&ref, nullptr, &file, "application/octet-stream"));
}
