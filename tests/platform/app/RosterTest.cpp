/*
 * Exercises be_roster->FindApp's search for an application signature: the BEOS:APP_SIG attribute
 * of files in the applications folder, executables on PATH, and the app hint kept in the MIME
 * database. It also covers Launch of executables and documents. Two MimeType tests check that a
 * preferred app is stored as an attribute of a record file under the home directory, and which
 * type strings may name such a record. MakeApp builds signed shell-script applications; PathGuard
 * restores the PATH that some tests change.
 */
#include "Roster.h"
#include "AppFileInfo.h"
#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "MimeType.h"
#include "Node.h"
#include "Path.h"
#include "Scratch.h"
#include "TypeConstants.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// Writes a shell script and makes it executable. When signature is not null, it tags the script
// with the signature as a NUL-terminated MIME string attribute, hence strlen plus one.
std::string MakeApp(const std::string& path, const char* signature, const std::string& body)
{
    scratch::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    if (signature != nullptr) {
        BNode node(path.c_str());
        node.WriteAttr("BEOS:APP_SIG", B_MIME_STRING_TYPE, 0, signature, strlen(signature) + 1);
    }
    return path;
}

class PathGuard
{
public:
    // An unset PATH is remembered as an empty string, so the destructor then sets PATH to ""
    // rather than unsetting it.
    PathGuard() : fOld(getenv("PATH") != nullptr ? getenv("PATH") : "") {}
    ~PathGuard() { setenv("PATH", fOld.c_str(), 1); }

private:
    std::string fOld;
};

} // namespace

TEST(Roster, FindAppByAttributeInTheApplicationsFolder)
{
    BPath apps;
    // The last argument asks find_directory to create the folder when it does not exist.
    ASSERT_EQ(find_directory(B_APPS_DIRECTORY, &apps, true), B_OK);
    std::string app = MakeApp(std::string(apps.Path()) + "/Tool Box/toolbox",
                              "application/x-vnd.Test-ToolBox", "true");
    MakeApp(std::string(apps.Path()) + "/other", "application/x-vnd.Test-Other", "true");
    entry_ref ref;
    // The lower-case query finds the mixed-case signature written above, so signatures are matched
    // without regard to case.
    ASSERT_EQ(be_roster->FindApp("application/x-vnd.test-toolbox", &ref), B_OK);
    EXPECT_EQ(ref.Path(), app);
    EXPECT_EQ(be_roster->FindApp("application/x-vnd.Test-Nothing", &ref),
              B_LAUNCH_FAILED_APP_NOT_FOUND);
    // A string that is not a valid MIME type gives B_BAD_VALUE, unlike a valid signature that no
    // file carries.
    EXPECT_EQ(be_roster->FindApp("bad sig", &ref), B_BAD_VALUE);
    unlink(app.c_str());
}

TEST(Roster, FindAppOnPathAndThroughTheMimeDatabase)
{
    PathGuard guard;
    scratch::Dir bin;
    std::string app = MakeApp(bin / "pathapp", "application/x-vnd.Test-OnPath", "true");
    MakeApp(bin / "notexec", "application/x-vnd.Test-NotExec", "true");
    chmod((bin / "notexec").c_str(), 0644);
    // FindApp must skip both the "relative" entry and notexec: a signed file on PATH counts only
    // when it is executable.
    setenv("PATH", ("relative:" + bin.Path() + ":/usr/bin:/bin").c_str(), 1);
    entry_ref ref;
    ASSERT_EQ(be_roster->FindApp("application/x-vnd.Test-OnPath", &ref), B_OK);
    EXPECT_EQ(ref.Path(), app);
    EXPECT_EQ(be_roster->FindApp("application/x-vnd.Test-NotExec", &ref),
              B_LAUNCH_FAILED_APP_NOT_FOUND);

    scratch::Dir elsewhere;
    // No signature attribute is written, so only the hint set on the MIME type can lead FindApp to
    // this file.
    std::string hinted = MakeApp(elsewhere / "hinted", nullptr, "true");
    BMimeType type("application/x-vnd.Test-Hinted");
    entry_ref hint;
    ASSERT_EQ(BEntry(hinted.c_str()).GetRef(&hint), B_OK);
    ASSERT_EQ(type.SetAppHint(&hint), B_OK);
    ASSERT_EQ(be_roster->FindApp("application/x-vnd.Test-Hinted", &ref), B_OK);
    EXPECT_EQ(ref.Path(), hinted);
    unlink(hinted.c_str()); // a hint to a missing file is not an answer
    EXPECT_EQ(be_roster->FindApp("application/x-vnd.Test-Hinted", &ref),
              B_LAUNCH_FAILED_APP_NOT_FOUND);
    type.Delete();
}

TEST(Roster, LaunchStartsAnExecutableDetached)
{
    scratch::Dir dir;
    std::string app = MakeApp(dir / "app", nullptr, "pwd > \"" + dir / "ran" + "\"");
    entry_ref ref;
    ASSERT_EQ(BEntry(app.c_str()).GetRef(&ref), B_OK);
    team_id team = 0;
    ASSERT_EQ(be_roster->Launch(&ref, nullptr, &team), B_OK);
    // Polls for up to 200 rounds of 50 ms, about ten seconds, since Launch returns without waiting
    // for the program.
    for (int i = 0; i < 200 && scratch::ReadFile(dir / "ran").empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char resolved[4096];
    // pwd prints the resolved directory, so the expected text is built with realpath; a match
    // shows the program ran with its own folder as working directory.
    ASSERT_NE(realpath(dir.Path().c_str(), resolved), nullptr);
    EXPECT_EQ(scratch::ReadFile(dir / "ran"), std::string(resolved) + "\n");

    entry_ref missing;
    // GetRef succeeds for a path that does not exist, so the B_ENTRY_NOT_FOUND checked next comes
    // from Launch itself.
    ASSERT_EQ(BEntry((dir / "gone").c_str()).GetRef(&missing), B_OK);
    EXPECT_EQ(be_roster->Launch(&missing), B_ENTRY_NOT_FOUND);
}

TEST(Roster, LaunchOfADocumentWithoutADesktopHandlerFails)
{
    PathGuard guard;
    scratch::Dir dir;
    ASSERT_TRUE(scratch::WriteFile(dir / "doc.txt", "text"));
    setenv("PATH", dir.Path().c_str(), 1); // no xdg-open here
    entry_ref ref;
    ASSERT_EQ(BEntry((dir / "doc.txt").c_str()).GetRef(&ref), B_OK);
    EXPECT_EQ(be_roster->Launch(&ref), B_LAUNCH_FAILED);
}

TEST(MimeType, PreferredAppIsARecordFileWithAnAttribute)
{
    BMimeType type("text/x-Velq");
    ASSERT_EQ(type.InitCheck(), B_OK);
    ASSERT_EQ(type.SetPreferredApp("application/x-vnd.Velquor"), B_OK);
    // The record path uses the lower-cased type, which is why the lookup through "text/x-velq"
    // below finds it.
    std::string record = scratch::Home() + "/.local/share/velquor/mime/text/x-velq";
    EXPECT_EQ(type.RecordPath(), record);
    BNode node(record.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK);
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("META:PREF_APP", &info), B_OK);
    EXPECT_EQ(info.type, B_MIME_STRING_TYPE);
    // 26 bytes are the 25 characters of the signature plus its NUL.
    EXPECT_EQ(info.size, 26);
    char signature[B_MIME_TYPE_LENGTH];
    ASSERT_EQ(BMimeType("text/x-velq").GetPreferredApp(signature), B_OK);
    EXPECT_STREQ(signature, "application/x-vnd.Velquor");
    EXPECT_EQ(BMimeType("text/x-none").GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(type.Delete(), B_OK);
    EXPECT_FALSE(type.IsInstalled());
}

TEST(MimeType, InvalidTypesCannotNameARecord)
{
    for (const char* bad : {"", "../../etc", "text/..", "text/a/b", "te xt/plain", "text/",
                            "/plain", "text/pl\"ain", "text/\xC3\xA4"})
        EXPECT_FALSE(BMimeType::IsValid(bad)) << bad;
    EXPECT_TRUE(BMimeType::IsValid("application/x-vnd.Be-elfexecutable"));
    EXPECT_TRUE(BMimeType::IsValid("text"));
    EXPECT_EQ(BMimeType(std::string(B_MIME_TYPE_LENGTH, 'a').c_str()).InitCheck(), B_BAD_VALUE);
    BMimeType bad("../x");
    char signature[B_MIME_TYPE_LENGTH];
    // "../x" is not a valid type, so the object never initialises and both accessors return
    // B_NO_INIT without reaching a record.
    EXPECT_EQ(bad.SetPreferredApp("a/b"), B_NO_INIT);
    EXPECT_EQ(bad.GetPreferredApp(signature), B_NO_INIT);
    BMimeType super;
    ASSERT_EQ(BMimeType("image/png").GetSupertype(&super), B_OK);
    EXPECT_STREQ(super.Type(), "image");
}
