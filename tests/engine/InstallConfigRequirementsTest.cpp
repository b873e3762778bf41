/*
 * Tests InstallConfig::CheckSystemResources, the pre-install check of disk space, memory, shared
 * libraries and applications, and the RequiredBytes figure it compares with free space. A fixture
 * points the config's destination at a scratch folder and keeps a BVolume for that folder's
 * device, so expected alert text can quote the volume name and its free bytes. A
 * ScriptedAlertPresenter records every alert and supplies queued or rule-based button answers. The
 * tests show the order of the checks: disk, memory, libraries, then applications. A disk or memory
 * shortfall, a required library that is missing, or an Abort answer ends the check before later
 * steps run. Cases needing a nearly full volume mount a 64 KB tmpfs and skip when mounting is not
 * allowed.
 */
#include "InstallConfig.h"

#include "Configuration.h"
#include "Entry.h"
#include "InstallSelection.h"
#include "LibFileInfo.h"
#include "LibString.h"
#include "LibSysInfo.h"
#include "Node.h"
#include "Scratch.h"
#include "ScriptedAlertPresenter.h"
#include "Volume.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>

namespace
{

// A 64 KB tmpfs mounted on a scratch folder for one test; Mounted() is false when the
// machine does not allow it.
class TinyVolume
{
public:
    // fMountPoint is declared first, so its folder exists before the mount is attempted in the
    // body. Mounting usually needs privileges, and on failure fMounted stays false.
    TinyVolume() : fMountPoint("tiny")
    {
        fMounted = mount("tmpfs", fMountPoint.Path().c_str(), "tmpfs", 0, "size=64k") == 0;
        if (fMounted)
            mkdir((fMountPoint / "dest").c_str(), 0755);
    }
    // MNT_DETACH unmounts lazily, so the unmount goes through even if something still holds the
    // mount. The scratch folder member is destroyed after this body runs, once the tmpfs is gone.
    ~TinyVolume()
    {
        if (fMounted)
            umount2(fMountPoint.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return fMounted; }
    std::string Destination() const { return fMountPoint / "dest"; }

private:
    scratch::Dir fMountPoint;
    bool fMounted = false;
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    // Only the name's pointer is kept, so the name must outlive the object; string literals are
    // passed here.
    ScopedEnv(const char* name, const std::string& value) : fName(name)
    {
        const char* old = getenv(name);
        fWasSet = old != nullptr;
        if (fWasSet)
            fOld = old;
        setenv(name, value.c_str(), 1);
    }
    // Restores what was there at construction, even if the test changed or unset the variable in
    // between.
    ~ScopedEnv()
    {
        if (fWasSet)
            setenv(fName, fOld.c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    const char* fName;
    std::string fOld;
    bool fWasSet = false;
};

// Formats a byte count through LibConvertBytes, as the alerts do, so expected texts match its
// units and rounding.
std::string Bytes(int64 count)
{
    LibString text;
    long value = long(count);
    LibConvertBytes(value, text, 1);
    return text.String();
}

class RequirementsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetDestination(fDestination.Path()); }

    // stat gives the folder's device, so fVolume describes the same volume the engine checks, and
    // DiskText can quote its name and free space.
    void SetDestination(const std::string& folder)
    {
        BEntry entry(folder.c_str());
        entry_ref ref;
        ASSERT_EQ(entry.GetRef(&ref), B_OK);
        fConfig.SetDestination(ref);
        struct stat st {
        };
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        fVolume.SetTo(DeviceOf(st.st_dev));
    }

    // Copies the current instructions, appends one item and puts the copy back. Removing the name
    // first leaves a single instructions message. Names get a "/pkg/" prefix, yet lookups by the
    // bare leaf ("large") find them. A trueSize of -1 adds no 64-bit size.
    void AddItem(const char* name, int32 size, bool selected, int64 trueSize = -1)
    {
        BMessage instructions;
        fConfig.FindMessage(config::kInstallInstructions, &instructions);
        BMessage item;
        item.AddString(config::kFileName, (std::string("/pkg/") + name).c_str());
        item.AddInt32(config::kFileSize, size);
        if (trueSize >= 0)
            item.AddInt64(config::kFileSize64, trueSize);
        item.AddBool(config::kInstallToSystem, selected);
        instructions.AddMessage(config::kInstallFile, &item);
        fConfig.RemoveName(config::kInstallInstructions);
        fConfig.AddMessage(config::kInstallInstructions, &instructions);
    }

    // The amount is a double inside a nested message. One required flag decides between "requires"
    // (stop) and "suggests" (warn).
    void SetDiskAmount(double amount, bool required)
    {
        fConfig.AddBool(config::kReqDiskSpaceNeeded, true);
        fConfig.AddBool(config::kReqDiskSpaceRequired, required);
        BMessage value;
        value.AddDouble(config::kAmountValue, amount);
        fConfig.AddMessage(config::kReqDiskSpaceAmount, &value);
    }

    void SetMemory(int32 megabytes, bool required)
    {
        fConfig.AddBool(config::kReqRamNeeded, true);
        fConfig.AddBool(config::kReqRamRequired, required);
        fConfig.AddInt32(config::kReqRamAmount, megabytes);
    }

    // One required flag covers every library in the list; SetApps works the same way for
    // applications.
    void SetLibraries(std::initializer_list<const char*> names, bool required)
    {
        BMessage libraries;
        libraries.AddBool(config::kSharedLibraryRequired, required);
        for (const char* name : names)
            libraries.AddString(config::kSharedLibraryName, name);
        fConfig.AddMessage(config::kReqSharedLibrary, &libraries);
    }

    void SetApps(std::initializer_list<const char*> names, bool required)
    {
        BMessage apps;
        apps.AddBool(config::kAppRequired, required);
        for (const char* name : names)
            apps.AddString(config::kAppEntryName, name);
        fConfig.AddMessage(config::kReqApps, &apps);
    }

    // Free bytes are read when the text is built, so call this after the check has run.
    std::string DiskText(const char* word, const std::string& amount) const
    {
        return std::string("Installation ") + word + " " + amount +
               " of disk space, and the destination volume '" + fVolume.Name() + "' only has " +
               Bytes(fVolume.FreeBytes()) + " free.";
    }

    ScriptedAlertPresenter fPresenter;
    // Constructed after fPresenter from its address and destroyed before it, since members are
    // destroyed in reverse order.
    ScopedAlertPresenter fScope{&fPresenter};
    scratch::Dir fDestination{"destination"};
    InstallConfig fConfig;
    BVolume fVolume;
};

// Disk and memory shortfalls use a stop alert with no title and a single OK button.
void ExpectStopAlert(const RecordedAlert& alert, const std::string& text)
{
    EXPECT_EQ(alert.text, text);
    EXPECT_EQ(alert.title, "");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(alert.type, B_STOP_ALERT);
}

// Missing libraries and applications offer Abort at index 0, plus Continue at index 1 only when
// the item is suggested. So a queued answer of 0 aborts and 1 continues.
void ExpectMissingAlert(const RecordedAlert& alert, const std::string& text, bool required)
{
    EXPECT_EQ(alert.text, text);
    EXPECT_EQ(alert.title, "");
    std::vector<std::string> buttons = {"Abort"};
    if (!required)
        buttons.push_back("Continue");
    EXPECT_EQ(alert.buttons, buttons);
    EXPECT_EQ(alert.type, B_INFO_ALERT);
    EXPECT_EQ(alert.width, B_WIDTH_AS_USUAL);
}

} // namespace

// The unselected INT32_MAX item is left out of the sum, so the small selected item, 1 MB of memory
// and 1024.5 bytes of disk all fit.
TEST_F(RequirementsTest, NothingMissingAnswers0WithoutAlerts)
{
    AddItem("small", 10, true);
    AddItem("huge", INT32_MAX, false); // not selected: not counted
    SetMemory(1, true);
    SetDiskAmount(1024.5, true);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsMet);
    EXPECT_EQ(fPresenter.CountAlerts(), 0);
}

// 3 MB + 2 MB = 5,242,880 bytes, shown as "5.0 MB", against a 64 KB volume. The one alert shows
// the memory check is never reached.
TEST_F(RequirementsTest, SelectedItemsLargerThanTheVolumeAnswer2)
{
    TinyVolume tiny;
    if (!tiny.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    SetDestination(tiny.Destination());
    AddItem("a", 3 * 1024 * 1024, true);
    AddItem("b", 2 * 1024 * 1024, true);
    SetMemory(INT32_MAX, true); // not reached

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsNoSpace);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectStopAlert(fPresenter.LastAlert(), DiskText("requires", "5.0 MB"));
    EXPECT_NE(fPresenter.LastAlert().text.find("5.0 MB of disk space"), std::string::npos);
}

// INT32_MAX + INT32_MAX + 2 = 4,294,967,296 = 2^32, which a 32-bit sum would wrap to 0; the alert
// must quote the full amount.
TEST_F(RequirementsTest, ItemSizesAddUpWithoutWrappingAround)
{
    TinyVolume tiny;
    if (!tiny.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    SetDestination(tiny.Destination());
    AddItem("a", INT32_MAX, true);
    AddItem("b", INT32_MAX, true);
    AddItem("c", 2, true);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsNoSpace);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectStopAlert(fPresenter.LastAlert(), DiskText("requires", Bytes(4294967296LL)));
}

TEST_F(RequirementsTest, TheTrueSizeBesideTheClampedOneIsWhatCounts)
{
    TinyVolume tiny;
    if (!tiny.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    SetDestination(tiny.Destination());
    // A 3 GB item: its 32-bit size is clamped, its true size is recorded beside it.
    AddItem("large", INT32_MAX, true, int64(3) << 30);
    BMessage large;
    ASSERT_GE(FindInstallItem(fConfig, "large", &large), 0);
    EXPECT_EQ(config::ItemSize(large), int64(3) << 30);
    EXPECT_EQ(fConfig.GetFileSize("large"), INT32_MAX);
    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsNoSpace);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectStopAlert(fPresenter.LastAlert(), DiskText("requires", Bytes(int64(3) << 30)));
}

TEST_F(RequirementsTest, ATrueSizeThatFitsWinsOverALargerClampedOne)
{
    TinyVolume tiny;
    if (!tiny.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    SetDestination(tiny.Destination());
    // When a true size is present it replaces the clamped one, for GetFileSize too, so 10 bytes
    // fit.
    AddItem("small", INT32_MAX, true, 10);
    EXPECT_EQ(fConfig.GetFileSize("small"), 10);
    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsMet);
    EXPECT_EQ(fPresenter.CountAlerts(), 0);
}

TEST_F(RequirementsTest, ItemsOfOneNameEachCountTheFirstOnesSize)
{
    TinyVolume tiny;
    if (!tiny.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    SetDestination(tiny.Destination());
    // Both "twin" items are selected. Each is counted at the first twin's 40,000 bytes, so the
    // 1-byte twin still overflows the volume.
    AddItem("twin", 40000, true);
    AddItem("twin", 1, true);
    AddItem("other", 5, false);
    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsNoSpace);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    // The second twin adds what the first one does: 40,000 bytes and its records.
    const int64 none = fConfig.RequiredBytes({false, false, false});
    const int64 first = fConfig.RequiredBytes({true, false, false});
    EXPECT_GE(first - none, 40000);
    EXPECT_EQ(fConfig.RequiredBytes({true, true, false}) - first, first - none);
    EXPECT_EQ(fConfig.RequiredBytes(), fConfig.RequiredBytes({true, true, false}));
    ExpectStopAlert(fPresenter.LastAlert(), DiskText("requires", Bytes(fConfig.RequiredBytes())));
}

TEST_F(RequirementsTest, TheFigureCountsTheDeinstallerOnceAndWhatTheRunWritesBesideTheItems)
{
    // Items are added before any deinstaller size is set, so "items" and "nothing" carry no
    // deinstaller bytes.
    AddItem("tool", 3000, true);
    AddItem("docs", 5000, false);
    const int64 items = fConfig.RequiredBytes({true, false});
    const int64 nothing = fConfig.RequiredBytes({false, false});
    // The journal, the log and the records are never free.
    EXPECT_GT(nothing, 0);
    EXPECT_GT(items - nothing, 3000);
    const struct {
        int32 deinstaller;
        int64 more;
    } cases[] = {{1000000, 1000000}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deinstaller);
        fConfig.RemoveName(config::kDeinstallerSize);
        fConfig.AddInt32(config::kDeinstallerSize, c.deinstaller);
        EXPECT_EQ(fConfig.RequiredBytes({true, false}), items + c.more);
        EXPECT_EQ(fConfig.RequiredBytes(), items + c.more);
    }
    // A deeper destination makes every record longer.
    fConfig.SetDestination(fDestination / std::string(900, 'd'));
    EXPECT_GT(fConfig.RequiredBytes({true, false}), items);
}

TEST_F(RequirementsTest, ThousandsOfItemsAreSummedInOnePass)
{
    // Built in one go: adding items one by one would itself take quadratic time.
    BMessage instructions;
    // Even-numbered items are selected, so 10,000 items of 3 bytes count, well within any volume.
    constexpr int32 kItems = 20000;
    for (int32 index = 0; index < kItems; index++) {
        BMessage item;
        item.AddString(config::kFileName, ("/pkg/item" + std::to_string(index)).c_str());
        item.AddInt32(config::kFileSize, 3);
        item.AddBool(config::kInstallToSystem, index % 2 == 0);
        instructions.AddMessage(config::kInstallFile, &item);
    }
    fConfig.AddMessage(config::kInstallInstructions, &instructions);
    // 10,000 selected items of 3 bytes fit anywhere; the check answers at once.
    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsMet);
    EXPECT_EQ(fPresenter.CountAlerts(), 0);
}

TEST_F(RequirementsTest, PackageAmountIsComparedInWholeBytes)
{
    TinyVolume tiny;
    if (!tiny.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    SetDestination(tiny.Destination());
    int64 free = fVolume.FreeBytes();
    ASSERT_GT(free, 0);

    // free + 0.9 still passes: the fraction is dropped and only whole bytes are compared. free + 1
    // fails.
    SetDiskAmount(double(free) + 0.9, true);
    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsMet);
    EXPECT_EQ(fPresenter.CountAlerts(), 0);

    fConfig.RemoveName(config::kReqDiskSpaceAmount);
    BMessage value;
    value.AddDouble(config::kAmountValue, double(free) + 1);
    fConfig.AddMessage(config::kReqDiskSpaceAmount, &value);
    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsNoSpace);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectStopAlert(fPresenter.LastAlert(), DiskText("requires", Bytes(free + 1)));
}

TEST_F(RequirementsTest, RequiredPackageAmountAnswers2)
{
    // 1e15 bytes / 1,048,576 = 953,674,316.4 MB. Free space on the real volume varies, so only the
    // start of the text is checked (rfind at 0).
    SetDiskAmount(1e15, true);
    SetMemory(INT32_MAX, true); // not reached

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsNoSpace);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    RecordedAlert alert = fPresenter.LastAlert();
    EXPECT_EQ(alert.text.rfind("Installation requires 953674316.4 MB of disk space, and the "
                               "destination volume '" +
                                   fVolume.Name() + "' only has ",
                               0),
              0u)
        << alert.text;
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(alert.type, B_STOP_ALERT);
}

TEST_F(RequirementsTest, SuggestedPackageAmountAnswers1AndSkipsTheOtherChecks)
{
    TinyVolume tiny;
    if (!tiny.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    SetDestination(tiny.Destination());
    // 1,048,576.7 becomes 1,048,576 whole bytes, shown as "1024.0 KB". Being only suggested, it
    // warns and stops there: the one alert shows memory and libraries are skipped.
    SetDiskAmount(1048576.7, false);
    SetMemory(INT32_MAX, true);
    SetLibraries({"libnowhere.so.1"}, true);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsWarned);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectStopAlert(fPresenter.LastAlert(), DiskText("suggests", "1024.0 KB"));
}

TEST_F(RequirementsTest, RequiredMemoryMissingAnswers3)
{
    SetMemory(INT32_MAX, true);
    SetLibraries({"libnowhere.so.1"}, true);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsAbort);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    // The text quotes the machine's memory in MB from LibSysInfo, so the expected text is built
    // the same way.
    ExpectStopAlert(fPresenter.LastAlert(),
                    "Installation requires 2147483647 MB of physical RAM, and only " +
                        std::to_string(LibSysInfo().Memory()) +
                        " MB is available. Installation can not continue.");
}

// A suggested memory shortfall warns and stops, so the required library is never looked up.
TEST_F(RequirementsTest, SuggestedMemoryMissingAnswers1AndSkipsLibraries)
{
    SetMemory(INT32_MAX, false);
    SetLibraries({"libnowhere.so.1"}, true);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsWarned);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectStopAlert(fPresenter.LastAlert(),
                    "Installation suggests 2147483647 MB of physical RAM, and only " +
                        std::to_string(LibSysInfo().Memory()) +
                        " MB is available. You may run the application at your own risk.");
}

// LIBRARY_PATH lists two scratch folders: libfirst.so sits in the first and libfound.so.2 in the
// second.
class LibraryRequirementsTest : public RequirementsTest
{
protected:
    void SetUp() override
    {
        RequirementsTest::SetUp();
        ASSERT_TRUE(scratch::WriteFile(fFirst / "libfirst.so", ""));
        ASSERT_TRUE(scratch::WriteFile(fSecond / "libfound.so.2", ""));
    }

    static std::string Text(const char* name, const char* word)
    {
        return std::string("The shared library '") + name +
               "' could not be found. The installation " + word +
               " that this library be present for the installed software to work properly.";
    }

    scratch::Dir fFirst{"libfirst"};
    scratch::Dir fSecond{"libsecond"};
    // Declared after both folders, so their paths exist when the variable's value is built; it is
    // restored when the test ends.
    ScopedEnv fLibraryPath{"LIBRARY_PATH", fFirst.Path() + ":" + fSecond.Path()};
};

TEST_F(LibraryRequirementsTest, LibraryInALaterFolderIsFound)
{
    SetLibraries({"libfound.so.2"}, true);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsMet);
    EXPECT_EQ(fPresenter.CountAlerts(), 0);
}

TEST_F(LibraryRequirementsTest, RequiredLibraryMissingOffersOnlyAbort)
{
    // The first folder is the application's own and is not searched.
    SetLibraries({"libfound.so.2", "libfirst.so"}, true);
    SetApps({"Nothing"}, true); // not reached

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsAbort);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectMissingAlert(fPresenter.LastAlert(), Text("libfirst.so", "requires"), true);
}

TEST_F(LibraryRequirementsTest, EachSuggestedMissingLibraryAsksInTurn)
{
    // Each missing suggested library gets its own alert, in list order, and the library that is
    // found gets none. Answering Continue twice gives a warning.
    SetLibraries({"libone.so", "libfound.so.2", "libtwo.so"}, false);
    fPresenter.QueueAnswer(1);
    fPresenter.QueueAnswer(1);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsWarned);
    std::vector<RecordedAlert> alerts = fPresenter.Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    ExpectMissingAlert(alerts[0], Text("libone.so", "suggests"), false);
    ExpectMissingAlert(alerts[1], Text("libtwo.so", "suggests"), false);
}

TEST_F(LibraryRequirementsTest, AbortOnASuggestedLibraryAnswers3)
{
    SetLibraries({"libone.so", "libtwo.so"}, false);
    SetApps({"Nothing"}, false);
    // Abort on the first alert ends the check: the second library and the application are never
    // asked about.
    fPresenter.QueueAnswer(0);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsAbort);
    EXPECT_EQ(fPresenter.CountAlerts(), 1);
}

TEST_F(LibraryRequirementsTest, UnsetVariableFindsNoLibrary)
{
    // The fixture's ScopedEnv still restores the value it saved, since it recorded that at
    // construction.
    unsetenv("LIBRARY_PATH");
    SetLibraries({"libfound.so.2"}, false);
    fPresenter.QueueAnswer(1);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsWarned);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectMissingAlert(fPresenter.LastAlert(), Text("libfound.so.2", "suggests"), false);
}

class AppRequirementsTest : public RequirementsTest
{
protected:
    void SetUp() override
    {
        RequirementsTest::SetUp();
        // A small executable under the scratch home's Applications folder, carrying a BEOS:APP_SIG
        // attribute that the lookup can match.
        std::string app = scratch::Home() + "/Applications/Found/FoundApp";
        ASSERT_TRUE(scratch::WriteFile(app, "#!/bin/sh\nexit 0\n"));
        ASSERT_EQ(chmod(app.c_str(), 0755), 0);
        BNode node(app.c_str());
        std::string signature = "application/x-vnd.velquor-test-found";
        ASSERT_EQ(node.WriteAttrString("BEOS:APP_SIG", &signature), B_OK);
    }

    static std::string Text(const char* name, const char* word)
    {
        return std::string("The application '") + name + "' could not be found. The installation " +
               word +
               " that this application be present for the installed software to work properly.";
    }
};

TEST_F(AppRequirementsTest, ApplicationFoundBySignature)
{
    // The listed name differs from the file name, so the match can only come from the signature in
    // parentheses.
    SetApps({"Found App (application/x-vnd.velquor-test-found)"}, true);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsMet);
    EXPECT_EQ(fPresenter.CountAlerts(), 0);
}

TEST_F(AppRequirementsTest, RequiredApplicationMissingAnswers3)
{
    // The alert quotes the missing entry whole, including text after the closing parenthesis.
    SetApps({"Found App (application/x-vnd.velquor-test-found)",
             "Gone App (application/x-vnd.velquor-test-gone) extra"},
            true);

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsAbort);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectMissingAlert(fPresenter.LastAlert(),
                       Text("Gone App (application/x-vnd.velquor-test-gone) extra", "requires"),
                       true);
}

TEST_F(AppRequirementsTest, EntryWithoutSignatureIsNeverFound)
{
    SetApps({"Found App", "Found App (application/x-vnd.velquor-test-found"}, false);
    fPresenter.QueueAnswer(1);

    // The unclosed signature is still the rest of the entry, and is found.
    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsWarned);
    ASSERT_EQ(fPresenter.CountAlerts(), 1);
    ExpectMissingAlert(fPresenter.LastAlert(), Text("Found App", "suggests"), false);
}

// With this LIBRARY_PATH value the library is not found. A rule answers Continue to every alert,
// so both alerts appear and their order shows libraries come first.
TEST_F(AppRequirementsTest, LibrariesAreCheckedBeforeApplications)
{
    ScopedEnv libraryPath("LIBRARY_PATH", "%A/lib");
    SetLibraries({"libnowhere.so"}, false);
    SetApps({"Gone (application/x-vnd.velquor-test-gone)"}, false);
    fPresenter.SetRule([](const BAlert&) { return 1; });

    EXPECT_EQ(fConfig.CheckSystemResources(), kRequirementsWarned);
    std::vector<RecordedAlert> alerts = fPresenter.Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].text.rfind("The shared library 'libnowhere.so'", 0), 0u);
    ExpectMissingAlert(alerts[1], Text("Gone (application/x-vnd.velquor-test-gone)", "suggests"),
                       false);
}
