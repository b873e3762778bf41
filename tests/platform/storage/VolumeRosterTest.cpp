/*
 * Checks how mount-table lines become MountEntry facts and BVolume objects. The fixture writes a
 * fake mountinfo table, a small sysfs tree and a label folder into a scratch directory, then
 * points BVolumeRoster's static paths at them for the duration of each fixture test. The tests
 * cover parsing (escapes, device numbers, removable, network and label lookups), roster listing
 * order and de-duplication, opening volumes by device, and mount-point-based standard folders. A
 * second group, outside the fixture, runs against the real system table and real tmpfs mounts; it
 * skips when mounting is not permitted.
 */
#include "VolumeRoster.h"
#include "../../lib/TestMount.h"
#include "Directory.h"
#include "FindDirectory.h"
#include "Path.h"
#include "Scratch.h"
#include "Volume.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

// Lines follow the mountinfo layout: ids, major:minor, root within the file system, mount point,
// options, then the file system type and source after " - ". Device 8:33 appears twice, as a whole
// mount and as a bind of /sub, and the "garbage line" has none of these fields.
const char* kTable = "21 1 0:20 / /proc rw,nosuid - proc proc rw\n"
                     "22 1 0:21 / /sys rw - sysfs sysfs rw\n"
                     "25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
                     "26 25 0:22 / /dev/shm rw - tmpfs tmpfs rw\n"
                     "27 25 0:23 / /run/lock rw - tmpfs tmpfs rw,size=100k\n"
                     "28 25 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
                     "29 25 0:40 / /net/share rw - nfs4 server:/export rw,vers=4.2\n"
                     "30 25 8:33 / /mnt/archive ro,relatime - xfs /dev/sdc1 ro\n"
                     "31 25 8:33 /sub /mnt/bind rw - xfs /dev/sdc1 ro\n"
                     "32 25 0:41 / /run/user/0 rw - tmpfs tmpfs rw\n"
                     "33 25 0:42 / /snap/core ro - squashfs /dev/loop0 ro\n"
                     "garbage line\n"
                     "34 25 8:49 / /mnt/cloud rw - fuse.sshfs user@host: rw\n";

class VolumeRosterTest : public testing::Test
{
protected:
    // The fake sysfs places "removable" on the disk sdb and "partition" on sdb1, and the 8:17 link
    // leads to the partition. The USB mount is still expected to be removable, so the lookup has
    // to go from a partition to its parent disk.
    void SetUp() override
    {
        std::string table = fDir / "mountinfo";
        ASSERT_TRUE(scratch::WriteFile(table, kTable));
        ASSERT_TRUE(scratch::WriteFile(fDir / "sys/devices/sdb/removable", "1\n"));
        ASSERT_TRUE(scratch::WriteFile(fDir / "sys/devices/sdb/sdb1/partition", "1\n"));
        ASSERT_TRUE(scratch::WriteFile(fDir / "sys/devices/sda/removable", "0\n"));
        ASSERT_EQ(create_directory((fDir / "sys/dev/block").c_str(), 0755), B_OK);
        ASSERT_EQ(symlink("../../devices/sdb/sdb1", (fDir / "sys/dev/block/8:17").c_str()), 0);
        ASSERT_EQ(symlink("../../devices/sda", (fDir / "sys/dev/block/8:1").c_str()), 0);
        ASSERT_EQ(create_directory((fDir / "labels").c_str(), 0755), B_OK);
        // The label link name uses a literal "\x20" escape, which the parser has to turn into the
        // space in "Old Disks". The link points at the source device of the archive mount.
        ASSERT_EQ(symlink("/dev/sdc1", (fDir / "labels/Old\\x20Disks").c_str()), 0);
        BVolumeRoster::SetMountTablePath(table);
        BVolumeRoster::SetSysRoot(fDir / "sys");
        BVolumeRoster::SetLabelFolder(fDir / "labels");
    }
    void TearDown() override
    {
        // Clears all three overrides set in SetUp, so that they do not leak into the tests that
        // read the real tables.
        BVolumeRoster::SetMountTablePath("");
        BVolumeRoster::SetSysRoot("");
        BVolumeRoster::SetLabelFolder("");
    }

    // Parses the fixture table directly with the scratch sysfs and label folders, without going
    // through the static overrides.
    std::vector<MountEntry> Parse()
    {
        return BVolumeRoster::ParseMountInfo(kTable, fDir / "sys", fDir / "labels");
    }

    scratch::Dir fDir;
};

// Looks up an entry by its decoded mount point and returns nullptr when there is none. Its callers
// either assert on that result or rely on the entry being present.
const MountEntry* Find(const std::vector<MountEntry>& table, const std::string& mountPoint)
{
    for (const auto& entry : table)
        if (entry.mountPoint == mountPoint)
            return &entry;
    return nullptr;
}

} // namespace

TEST_F(VolumeRosterTest, ParsesFactsOfEachMount)
{
    auto table = Parse();
    // Thirteen lines give twelve entries, because the one line without mountinfo fields is dropped
    // rather than failing the whole parse.
    EXPECT_EQ(table.size(), 12u); // the garbage line is skipped
    const MountEntry* root = Find(table, "/");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->listed);
    EXPECT_TRUE(root->native);
    EXPECT_TRUE(root->persistent);
    EXPECT_FALSE(root->removable);
    EXPECT_FALSE(root->readOnly);
    EXPECT_EQ(root->device, dev_t32(makedev(8, 1)));

    // The mount point is looked up with a real space, because the table's \040 octal escape must
    // be decoded.
    const MountEntry* usb = Find(table, "/media/usb stick");
    ASSERT_NE(usb, nullptr);
    EXPECT_TRUE(usb->listed);
    EXPECT_TRUE(usb->removable);
    EXPECT_FALSE(usb->native);

    const MountEntry* nfs = Find(table, "/net/share");
    ASSERT_NE(nfs, nullptr);
    EXPECT_TRUE(nfs->listed);
    EXPECT_TRUE(nfs->shared);
    EXPECT_FALSE(nfs->removable);
    // A fuse.sshfs mount counts as shared just like nfs4, even though its type name is not a plain
    // network file system name.
    EXPECT_TRUE(Find(table, "/mnt/cloud")->shared);

    const MountEntry* archive = Find(table, "/mnt/archive");
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->readOnly);
    EXPECT_TRUE(archive->native);
    EXPECT_EQ(archive->label, "Old Disks");

    const MountEntry* temp = Find(table, "/run/lock");
    ASSERT_NE(temp, nullptr);
    EXPECT_FALSE(temp->listed);
    EXPECT_FALSE(temp->persistent);
    EXPECT_FALSE(Find(table, "/proc")->listed);
    EXPECT_FALSE(Find(table, "/sys")->listed);
    // Pseudo file systems (proc, sysfs), tmpfs and squashfs are kept in the parsed table but
    // marked unlisted.
    EXPECT_FALSE(Find(table, "/snap/core")->listed);
}

TEST_F(VolumeRosterTest, ListsBlockAndNetworkVolumesOncePerDeviceBootFirst)
{
    BVolumeRoster roster;
    std::vector<std::string> names;
    BVolume volume;
    while (roster.GetNextVolume(&volume) == B_OK)
        names.push_back(volume.Name());
    // The scratch home lies on "/" of this table.
    EXPECT_EQ(names, (std::vector<std::string>{"/", "/media/usb stick", "/net/share", "Old Disks",
                                               "/mnt/cloud"}));
    BVolume boot;
    ASSERT_EQ(roster.GetBootVolume(&boot), B_OK);
    EXPECT_EQ(boot.Name(), "/");
    BPath home;
    ASSERT_EQ(boot.GetHomeDirectory(&home), B_OK);
    EXPECT_EQ(std::string(home.Path()), scratch::Home());
}

TEST_F(VolumeRosterTest, VolumeByDeviceGivesFsInfoAndHome)
{
    BVolume archive(dev_t32(makedev(8, 33)));
    ASSERT_EQ(archive.InitCheck(), B_OK);
    // Of the two 8:33 entries, the one whose root is "/" is chosen, so the mount point is
    // /mnt/archive and not /mnt/bind.
    EXPECT_EQ(archive.Entry().mountPoint, "/mnt/archive"); // the whole file system, not the bind
    EXPECT_TRUE(archive.IsReadOnly());
    EXPECT_TRUE(archive.KnowsAttr());
    EXPECT_FALSE(archive.IsBootVolume());
    BPath home;
    ASSERT_EQ(archive.GetHomeDirectory(&home), B_OK);
    EXPECT_STREQ(home.Path(), "/mnt/archive/home");
    fs_info info;
    ASSERT_EQ(fs_stat_dev(dev_t32(makedev(8, 17)), &info), B_OK);
    EXPECT_STREQ(info.fsh_name, "vfat");
    EXPECT_NE(info.flags & B_FS_IS_REMOVABLE, 0u);
    // The root volume is ext4 in the table, but the test expects fs_stat_dev to report it as "bfs"
    // with the persistent flag.
    ASSERT_EQ(fs_stat_dev(dev_t32(makedev(8, 1)), &info), B_OK);
    EXPECT_STREQ(info.fsh_name, "bfs");
    EXPECT_NE(info.flags & B_FS_IS_PERSISTENT, 0u);
    // A device number with no entry in the table makes the volume fail InitCheck with B_BAD_VALUE.
    EXPECT_EQ(BVolume(dev_t32(makedev(99, 99))).InitCheck(), B_BAD_VALUE);
    // A tmpfs can still be opened by device (a destination may lie on one).
    BVolume temp(dev_t32(makedev(0, 23)));
    ASSERT_EQ(temp.InitCheck(), B_OK);
    EXPECT_FALSE(temp.IsPersistent());
}

TEST_F(VolumeRosterTest, StandardFoldersOnAnotherVolumeUseItsMountPoint)
{
    BVolume usb(dev_t32(makedev(8, 17)));
    ASSERT_EQ(usb.InitCheck(), B_OK);
    BPath path;
    // With a volume argument, each standard folder is formed from that volume's mount point, e.g.
    // "/media/usb stick" plus "/home/.config".
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, false, &usb), B_OK);
    EXPECT_STREQ(path.Path(), "/media/usb stick/home/.config");
    ASSERT_EQ(find_directory(B_BEOS_BIN_DIRECTORY, &path, false, &usb), B_OK);
    EXPECT_STREQ(path.Path(), "/media/usb stick/bin");
    ASSERT_EQ(find_directory(B_APPS_DIRECTORY, &path, false, &usb), B_OK);
    EXPECT_STREQ(path.Path(), "/media/usb stick/home/Applications");
    BVolume none;
    // A default-constructed, uninitialised BVolume makes find_directory fail with B_BAD_VALUE.
    EXPECT_EQ(find_directory(B_USER_DIRECTORY, &path, false, &none), B_BAD_VALUE);
}

// No fixture here: the roster reads the system's real mount table, and the boot volume is expected
// to be the one that holds the scratch home.
TEST(VolumeRoster, RealTableHasABootVolumeWithSpace)
{
    BVolumeRoster roster;
    BVolume boot;
    ASSERT_EQ(roster.GetBootVolume(&boot), B_OK);
    EXPECT_GT(boot.Capacity(), 0);
    EXPECT_GE(boot.FreeBytes(), 0);
    EXPECT_LE(boot.FreeBytes(), boot.Capacity());
    struct stat st;
    ASSERT_EQ(stat(scratch::Home().c_str(), &st), 0);
    EXPECT_EQ(boot.Device(), DeviceOf(st.st_dev));
    EXPECT_TRUE(boot.IsBootVolume());
    BDirectory root;
    EXPECT_EQ(boot.GetRootDirectory(&root), B_OK);
}

TEST(VolumeRoster, MountedTmpfsIsFoundByDevice)
{
    scratch::Dir dir;
    std::string mount = dir / "mnt";
    ASSERT_EQ(create_directory(mount.c_str(), 0755), B_OK);
    // Mounting needs privileges the test process may lack, in which case the test is skipped
    // rather than failed.
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount tmpfs here";
    struct stat st;
    ASSERT_EQ(stat(mount.c_str(), &st), 0);
    BVolume volume(DeviceOf(st.st_dev));
    EXPECT_EQ(volume.InitCheck(), B_OK);
    EXPECT_EQ(volume.Entry().mountPoint, mount);
    EXPECT_FALSE(volume.IsPersistent());
    EXPECT_GT(volume.Capacity(), 0);
    BDirectory root(mount.c_str());
    EXPECT_TRUE(root.IsRootDirectory());
    // MNT_DETACH unmounts lazily, so the scratch folder can be removed even if something still
    // holds the mount.
    umount2(mount.c_str(), MNT_DETACH);
}

TEST(VolumeFreeBytesAt, MeasuresTheFileSystemOfTheFolderOrItsNearestParent)
{
    // A 1 MB file system of its own: its figure is its own, not the one holding the folder.
    TestMount small("tmpfs", "size=1m");
    SKIP_UNLESS_MOUNTED(small);
    const off_t free = BVolume::FreeBytesAt(small.Path());
    EXPECT_GT(free, 0);
    EXPECT_LE(free, off_t(1024 * 1024));
    // A folder an installation would still make is measured where it would be made.
    EXPECT_EQ(BVolume::FreeBytesAt(small / "not/yet/made"), free);
    EXPECT_LT(BVolume::FreeBytesAt(""), 0) << "nothing named, nothing measured";
}
