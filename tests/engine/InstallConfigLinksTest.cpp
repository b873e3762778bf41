/*
 * Checks RunLinks::IsApplicationsFolder. It accepts the user's .local/share/applications and the
 * system's usr/share and usr/local/share applications folders under the scratch roots, including
 * forms with a trailing slash or "." and ".." steps. It rejects other folder names, a subfolder, a
 * look-alike name with a suffix, and the empty path.
 */
#include "InstallConfig.h"

#include "Scratch.h"

#include <gtest/gtest.h>

TEST(InstallConfigLinks, ApplicationsFoldersAreTheUsersAndTheSystemsOnly)
{
    std::string data = scratch::Home() + "/.local/share";
    std::string root = scratch::SystemRoot();
    EXPECT_TRUE(RunLinks::IsApplicationsFolder(data + "/applications"));
    EXPECT_TRUE(RunLinks::IsApplicationsFolder(data + "/applications/"));
    EXPECT_TRUE(RunLinks::IsApplicationsFolder(data + "/./icons/../applications"));
    EXPECT_TRUE(RunLinks::IsApplicationsFolder(root + "/usr/share/applications"));
    EXPECT_TRUE(RunLinks::IsApplicationsFolder(root + "/usr/local/share/applications"));

    EXPECT_FALSE(RunLinks::IsApplicationsFolder(scratch::Home() + "/Applications"));
    EXPECT_FALSE(RunLinks::IsApplicationsFolder(data + "/applications/sub"));
    EXPECT_FALSE(RunLinks::IsApplicationsFolder("/usr/share/applications-old"));
    EXPECT_FALSE(RunLinks::IsApplicationsFolder(""));
}
