#include "LibVolumeMenu.h"

#include "LibMenuField.h"
#include "Scratch.h"
#include "StringView.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "WidgetTestSupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using widgettest::RecordingWindow;
using widgettest::Settle;

namespace
{

constexpr uint32 kVolumeChosen = FourCC("vol ");

// A volume menu over a mount table of the test's own: the mount table, the device
// facts (removable flags) and the label links all live in scratch folders.
class VolumeMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MainThread::Init())
            GTEST_SKIP() << "no display";
        fs::create_directories(fSys / "dev/block");
        BVolumeRoster::SetMountTablePath(fSys / "mountinfo");
        BVolumeRoster::SetSysRoot(fSys.Path());
        BVolumeRoster::SetLabelFolder(fLabels.Path());
        fWindow = new RecordingWindow;
        fMenu = new LibVolumeMenu(BPoint(10, 10), "volume", kVolumeChosen, 60);
        fWindow->AddChild(fMenu);
    }
    void TearDown() override
    {
        delete fWindow;
        BVolumeRoster::SetMountTablePath("");
        BVolumeRoster::SetSysRoot("");
        BVolumeRoster::SetLabelFolder("");
    }

    // The boot volume (the root, which holds the home folder) and the lines given.
    void WriteTable(const std::vector<std::string>& lines)
    {
        std::string table = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        int id = 30;
        for (const std::string& line : lines)
            table += std::to_string(id++) + " 20 " + line + "\n";
        scratch::WriteFile(fSys / "mountinfo", table);
    }
    // A mount line: device numbers, mount point (blanks escaped as the kernel does),
    // file system, source and options.
    static std::string Mount(const std::string& numbers, const std::string& point,
                             const std::string& type, const std::string& source,
                             const std::string& options = "rw")
    {
        std::string escaped;
        for (char c : point)
            escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
        return numbers + " / " + escaped + " " + options + " - " + type + " " + source + " " +
               options;
    }
    void Label(const std::string& label, const std::string& device)
    {
        fs::create_symlink(device, fLabels / label);
    }
    void MarkRemovable(const std::string& numbers)
    {
        scratch::WriteFile(fSys / ("devices/" + numbers + "/removable"), "1\n");
        fs::create_directory_symlink(fSys / ("devices/" + numbers),
                                     fSys / ("dev/block/" + numbers));
    }

    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (int32 i = 0; i < fMenu->MenuField()->CountItems(); i++)
            labels.push_back(fMenu->MenuField()->ItemAt(i)->Label());
        return labels;
    }
    std::vector<bool> Enabled() const
    {
        std::vector<bool> enabled;
        for (int32 i = 0; i < fMenu->MenuField()->CountItems(); i++)
            enabled.push_back(fMenu->MenuField()->ItemAt(i)->IsEnabled());
        return enabled;
    }

    scratch::Dir fSys{"sys"};
    scratch::Dir fLabels{"labels"};
    RecordingWindow* fWindow = nullptr;
    LibVolumeMenu* fMenu = nullptr;
};

using Strings = std::vector<std::string>;
using Flags = std::vector<bool>;

} // namespace

TEST_F(VolumeMenu, ListsTheBootVolumeFirstAndLeavesOutPseudoFileSystems)
{
    Label("Photos", "/dev/sdc1");
    WriteTable({Mount("0:40", "/run/user", "tmpfs", "tmpfs"),
                Mount("8:33", "/media/photo disk", "ext4", "/dev/sdc1"),
                Mount("0:41", "/proc", "proc", "proc"),
                Mount("8:49", "/media/stick", "vfat", "/dev/sdd1")});
    fMenu->Update();
    // A labelled volume shows its label; others the last name of their mount point.
    EXPECT_EQ(Labels(), Strings({"/", "Photos", "stick"}));
    EXPECT_EQ(fMenu->CurrentSelection(), 0);
    EXPECT_EQ(fMenu->CurrentVolumeName(), "/");
    BVolume current;
    ASSERT_TRUE(fMenu->GetCurrentVolume(current));
    EXPECT_TRUE(current.IsBootVolume());
    EXPECT_STREQ(fMenu->LabelView()->Text(), "Disk");
}

TEST_F(VolumeMenu, RulesDisableVolumesAtTheNextUpdate)
{
    MarkRemovable("8:49");
    WriteTable({Mount("8:33", "/media/archive", "ext4", "/dev/sdc1", "ro"),
                Mount("8:49", "/media/stick", "ext4", "/dev/sdd1"),
                Mount("0:50", "/mnt/share", "nfs4", "server:/export"),
                Mount("8:65", "/media/camera", "vfat", "/dev/sde1")});
    fMenu->Update();
    EXPECT_EQ(Labels(), Strings({"/", "archive", "stick", "share", "camera"}));
    // Read-only volumes are refused by default, and file systems that cannot keep the
    // file types and attributes.
    EXPECT_EQ(Enabled(), Flags({true, false, true, false, false}));

    fMenu->OnlyBeOS(false);
    fMenu->AllowReadOnly(true);
    EXPECT_EQ(Enabled(), Flags({true, false, true, false, false}));
    fMenu->Update();
    EXPECT_EQ(Enabled(), Flags({true, true, true, true, true}));

    fMenu->AllowRemovable(false);
    fMenu->AllowShared(false);
    fMenu->Update();
    EXPECT_EQ(Enabled(), Flags({true, true, false, false, true}));
    fMenu->AllowPersistent(false);
    fMenu->Update();
    // Only the boot volume stays: every other volume here keeps its data.
    EXPECT_EQ(Enabled(), Flags({true, false, false, false, false}));
}

TEST_F(VolumeMenu, LongNamesAreShortenedInTheMiddleToFitTheMenu)
{
    std::string point = "/media/The family photographs from the summer holidays of 2019";
    WriteTable({Mount("8:33", point + "/", "ext4", "/dev/sdc1")});
    fMenu->Update();
    ASSERT_EQ(fMenu->CountItems(), 2);
    std::string shown = Labels()[1];
    EXPECT_EQ(shown.rfind("The", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "2019") << shown;
    EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('/'), std::string::npos) << shown;
    EXPECT_LE(fMenu->MenuField()->StringWidth(shown.c_str()),
              fMenu->MenuField()->Frame().Width() - 28);
    // The item still stands for the whole volume.
    fMenu->SetItem(1);
    EXPECT_EQ(fMenu->CurrentVolumeName(), point + "/");
    BVolume current;
    ASSERT_TRUE(fMenu->GetCurrentVolume(current));
    EXPECT_EQ(current.Entry().mountPoint, point + "/");
}

TEST_F(VolumeMenu, UpdatingKeepsTheChosenVolumeWhileItIsMounted)
{
    WriteTable({Mount("8:33", "/media/backup", "ext4", "/dev/sdc1"),
                Mount("8:49", "/media/work", "ext4", "/dev/sdd1")});
    fMenu->Update();
    fMenu->SetText("work");
    // A volume mounted before it moves it down the menu; the mark follows it.
    WriteTable({Mount("8:17", "/media/new", "ext4", "/dev/sdb1"),
                Mount("8:33", "/media/backup", "ext4", "/dev/sdc1"),
                Mount("8:49", "/media/work", "ext4", "/dev/sdd1")});
    fMenu->Update();
    EXPECT_EQ(Labels(), Strings({"/", "new", "backup", "work"}));
    EXPECT_EQ(std::string(fMenu->Text().String()), "work");
    // Unmounted, the mark returns to the boot volume.
    WriteTable({Mount("8:33", "/media/backup", "ext4", "/dev/sdc1")});
    fMenu->Update();
    EXPECT_EQ(Labels(), Strings({"/", "backup"}));
    EXPECT_EQ(fMenu->CurrentSelection(), 0);
    Settle();
    // Updates are the program's doing: they post no choice.
    EXPECT_TRUE(fWindow->fReceived.empty());
}

TEST_F(VolumeMenu, OfTwoVolumesWithOneLabelTheChosenOneIsGiven)
{
    // Two sticks of one make, both labelled "USB" (the second link's name escapes a
    // letter, as the device manager may).
    Label("USB", "/dev/sdc1");
    Label("US\\x42", "/dev/sdd1");
    WriteTable({Mount("8:33", "/media/a", "vfat", "/dev/sdc1"),
                Mount("8:49", "/media/b", "vfat", "/dev/sdd1")});
    fMenu->OnlyBeOS(false);
    fMenu->Update();
    ASSERT_EQ(Labels(), Strings({"/", "USB", "USB"}));
    fMenu->SetItem(2);
    BVolume current;
    ASSERT_TRUE(fMenu->GetCurrentVolume(current));
    EXPECT_EQ(current.Entry().mountPoint, "/media/b");
    // Updating keeps the second one marked, not the first of that name.
    fMenu->Update();
    EXPECT_EQ(fMenu->CurrentSelection(), 2);
}

TEST_F(VolumeMenu, AChoiceFromTheMenuPostsTheItemMessage)
{
    WriteTable({Mount("8:33", "/media/backup", "ext4", "/dev/sdc1")});
    fMenu->Update();
    fWindow->Show();
    Settle();
    auto* choice = static_cast<Fl_Choice*>(fMenu->MenuField()->Widget());
    choice->picked(choice->menu() + 1);
    Settle();
    ASSERT_EQ(fWindow->fReceived.size(), 1u);
    EXPECT_EQ(fWindow->fReceived[0].what, kVolumeChosen);
    EXPECT_EQ(fWindow->fReceived[0].GetInt32("index"), 1);
    EXPECT_EQ(fMenu->CurrentVolumeName(), "/media/backup");
}
