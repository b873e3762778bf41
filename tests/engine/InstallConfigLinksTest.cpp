#include "InstallConfig.h"

#include "Scratch.h"

#include <gtest/gtest.h>

TEST(InstallConfigLinks, ApplicationsFoldersAreTheUsersAndTheSystemsOnly)
{
    std::string data = scratch::Home() + "/.local/share";
    std::string root = scratch::SystemRoot();
    EXPECT_TRUE(InstallConfig::IsApplicationsFolder(data + "/applications"));
    EXPECT_TRUE(InstallConfig::IsApplicationsFolder(data + "/applications/"));
    EXPECT_TRUE(InstallConfig::IsApplicationsFolder(data + "/./icons/../applications"));
    EXPECT_TRUE(InstallConfig::IsApplicationsFolder(root + "/usr/share/applications"));
    EXPECT_TRUE(InstallConfig::IsApplicationsFolder(root + "/usr/local/share/applications"));

    EXPECT_FALSE(InstallConfig::IsApplicationsFolder(scratch::Home() + "/Applications"));
    EXPECT_FALSE(InstallConfig::IsApplicationsFolder(data + "/applications/sub"));
    EXPECT_FALSE(InstallConfig::IsApplicationsFolder("/usr/share/applications-old"));
    EXPECT_FALSE(InstallConfig::IsApplicationsFolder(""));
}
