/*
 * Tests how loader search folders are gathered under the system root: the defaults when there is
 * no ld.so.conf, and the order that ld.so.conf produces with includes, comments, hwcap lines,
 * relative paths and duplicates. LoaderConfig writes the configuration files under the root's etc
 * folder and removes them in its destructor, so later tests see the default state again. Two more
 * tests cover how DefaultLibraryPath and SeedLibraryPath build the LIBRARY_PATH value.
 */
#include "LibraryPath.h"

#include "Scratch.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Writes the system root's loader configuration for one test and removes it after.
class LoaderConfig
{
public:
    LoaderConfig() : fEtc(scratch::SystemRoot() + "/etc") {}
    ~LoaderConfig()
    {
        // Only the files written by the tests are removed; the ld.so.conf.d folder itself stays.
        std::remove((fEtc + "/ld.so.conf").c_str());
        std::remove((fEtc + "/ld.so.conf.d/b.conf").c_str());
        std::remove((fEtc + "/ld.so.conf.d/a.conf").c_str());
        std::remove((fEtc + "/ld.so.conf.d/loop.conf").c_str());
    }
    void Write(const std::string& name, const std::string& text)
    {
        // An ASSERT inside this void helper returns only from Write, not from the calling test.
        ASSERT_TRUE(scratch::WriteFile(fEtc + "/" + name, text));
    }

private:
    std::string fEtc;
};

// R prefixes a path with the scratch system root, so expected values name folders under that root.
std::string R(const std::string& path)
{
    return scratch::SystemRoot() + path;
}

} // namespace

TEST(LibraryPath, DefaultFoldersUnderTheSystemRootWithoutConfiguration)
{
    // Without configuration, the order is /lib and /usr/lib, then the two x86_64 multiarch
    // folders.
    std::vector<std::string> folders = LoaderSearchFoldersUnder(scratch::SystemRoot());
    std::vector<std::string> expected = {R("/lib"), R("/usr/lib"), R("/lib/x86_64-linux-gnu"),
                                         R("/usr/lib/x86_64-linux-gnu")};
    EXPECT_EQ(folders, expected);
    // The running system's own folders follow, so a scratch root still finds real libraries.
    std::vector<std::string> all = LoaderSearchFolders();
    // LoaderSearchFolders appends the running system's folders, so it is longer and begins with
    // the same four.
    ASSERT_GT(all.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), all.begin()));
    EXPECT_NE(std::find(all.begin(), all.end(), "/usr/lib"), all.end());
}

TEST(LibraryPath, ConfigurationFoldersAndIncludesComeFirstInOrder)
{
    LoaderConfig config;
    config.Write("ld.so.conf", "# loader folders\n"
                               "/opt/first/lib   # trailing comment\n"
                               "include ld.so.conf.d/*.conf\n"
                               "hwcap 0 nosegneg\n"
                               "/usr/lib\n"
                               "relative/ignored\n"
                               "/opt/last/lib/\n");
    config.Write("ld.so.conf.d/b.conf", "/opt/b\n");
    config.Write("ld.so.conf.d/a.conf", "/opt/a1, /opt/a2:/opt/a3\n/opt/first/lib\n");
    config.Write("ld.so.conf.d/loop.conf", "include /etc/ld.so.conf.d/loop.conf\n/opt/loop\n");

    // Trace: /opt/first/lib comes first; the include expands a.conf before b.conf, splitting on
    // commas, colons and spaces and dropping the repeated /opt/first/lib; the self-including
    // loop.conf adds /opt/loop once; hwcap and relative lines are skipped; /usr/lib keeps its
    // configured place and does not reappear among the defaults; the trailing slash of
    // /opt/last/lib goes; the remaining defaults follow.
    std::vector<std::string> expected = {R("/opt/first/lib"),
                                         R("/opt/a1"),
                                         R("/opt/a2"),
                                         R("/opt/a3"),
                                         R("/opt/b"),
                                         R("/opt/loop"),
                                         R("/usr/lib"),
                                         R("/opt/last/lib"),
                                         R("/lib"),
                                         R("/lib/x86_64-linux-gnu"),
                                         R("/usr/lib/x86_64-linux-gnu")};
    EXPECT_EQ(LoaderSearchFoldersUnder(scratch::SystemRoot()), expected);
}

TEST(LibraryPath, DefaultValueStartsWithTheApplicationFolder)
{
    std::string value = DefaultLibraryPath();
    // The value starts with "%A/lib" and the four default folders joined by colons, and the
    // trailing colon shows that more folders follow.
    EXPECT_EQ(value.rfind("%A/lib:" + R("/lib") + ":" + R("/usr/lib") + ":" +
                              R("/lib/x86_64-linux-gnu") + ":" + R("/usr/lib/x86_64-linux-gnu") +
                              ":",
                          0),
              0u);
}

TEST(LibraryPath, SeedSetsOnlyAnUnsetVariable)
{
    const char* old = getenv("LIBRARY_PATH");
    std::string saved = old != nullptr ? old : "";
    bool wasSet = old != nullptr;

    // A value set for other reasons keeps its folders and gains the loader's.
    setenv("LIBRARY_PATH", "/mine", 1);
    EXPECT_TRUE(SeedLibraryPath());
    std::string extended = getenv("LIBRARY_PATH");
    // An existing value stays behind the application folder and ahead of the loader folders that
    // are added.
    EXPECT_EQ(extended.rfind("%A/lib:/mine:", 0), 0u) << extended;
    EXPECT_NE(extended.find(":/usr/lib"), std::string::npos);
    // A second call returns false and leaves the value as it was.
    EXPECT_FALSE(SeedLibraryPath()) << "a second seeding changes nothing";
    EXPECT_EQ(std::string(getenv("LIBRARY_PATH")), extended);

    unsetenv("LIBRARY_PATH");
    // When the variable is unset, seeding sets exactly the default value.
    EXPECT_TRUE(SeedLibraryPath());
    ASSERT_NE(getenv("LIBRARY_PATH"), nullptr);
    EXPECT_EQ(std::string(getenv("LIBRARY_PATH")), DefaultLibraryPath());

    // The caller's original LIBRARY_PATH is put back, or the variable is removed if it was not set
    // before.
    if (wasSet)
        setenv("LIBRARY_PATH", saved.c_str(), 1);
    else
        unsetenv("LIBRARY_PATH");
}
