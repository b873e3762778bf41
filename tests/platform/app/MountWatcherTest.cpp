/*
 * Tests MountWatcher, which parses a mountinfo-style table, keeps the parsed mounts as a baseline,
 * and on each Recheck posts one node-monitor message per mount that appeared or vanished. The
 * Collector looper stores copies of what it dispatches, so tests can inspect them after
 * DispatchPending or WaitAndDispatch. One test mounts a real tmpfs while watching through
 * watch_node with B_WATCH_MOUNT, and the last test checks which watch requests are refused.
 */
#include "MountWatcher.h"

#include "Looper.h"
#include "NodeMonitor.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{

// Two mounts: id 22 at / on device 8:1, and id 30 at /proc, whose parent is 22.
const char* kTable = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                     "30 22 0:25 / /proc rw shared:2 - proc proc rw\n";

// Collects what a looper received.
class Collector : public BLooper
{
public:
    std::vector<BMessage> received;
    // Stores a copy of each dispatched message in arrival order.
    void MessageReceived(BMessage* message) override { received.push_back(*message); }
};

} // namespace

TEST(MountWatcher, ParsesMountPointsAndDevices)
{
    // The mount id in the first column keys the result, the fifth column is the mount point with
    // \040 turned into a space, and the third gives major:minor. The garbage line, the non-numeric
    // id and the device without a colon are dropped, leaving ids 22, 30 and 41.
    auto mounts = MountWatcher::Parse(std::string(kTable) +
                                      "41 22 8:17 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                                      "garbage line\n"
                                      "x 22 8:1 / /bad rw - ext4 /dev/sda1 rw\n"
                                      "42 22 nocolon / /bad rw - ext4 /dev/sda1 rw\n");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[22].point, "/");
    EXPECT_EQ(mounts[22].device, makedev(8, 1));
    EXPECT_EQ(mounts[41].point, "/media/My Disk");
    EXPECT_EQ(mounts[41].device, makedev(8, 17));
}

TEST(MountWatcher, ReportsMountsAndUnmountsAgainstTheBaseline)
{
    scratch::Dir dir("mounts");
    std::string table = dir / "mountinfo";
    ASSERT_TRUE(scratch::WriteFile(table, kTable));
    Collector target;
    // The constructor reads the table as the baseline, so an unchanged table reports 0 changes.
    MountWatcher watcher(BMessenger(&target), table.c_str());
    ASSERT_TRUE(watcher.IsWatching());
    EXPECT_EQ(watcher.Recheck(), 0);

    ASSERT_TRUE(scratch::WriteFile(table, std::string(kTable) +
                                              "50 22 8:33 / /media/usb rw - vfat /dev/sdc1 rw\n"));
    // Recheck returns the number of changes it posted; DispatchPending then delivers them to the
    // collector.
    EXPECT_EQ(watcher.Recheck(), 1);
    target.DispatchPending();
    ASSERT_EQ(target.received.size(), 1u);
    const BMessage& mounted = target.received[0];
    EXPECT_EQ(mounted.what, B_NODE_MONITOR);
    EXPECT_EQ(mounted.GetInt32("opcode"), B_DEVICE_MOUNTED);
    // new device is the added mount's major:minor, while device is that of its parent, id 22, at
    // 8:1.
    EXPECT_EQ(mounted.GetInt32("new device"), int32(makedev(8, 33)));
    EXPECT_EQ(mounted.GetInt32("device"), int32(makedev(8, 1)));
    EXPECT_EQ(mounted.GetString("path"), "/media/usb");

    // Restoring the original table removes mount 50, which is reported by its own device.
    ASSERT_TRUE(scratch::WriteFile(table, kTable));
    EXPECT_EQ(watcher.Recheck(), 1);
    target.DispatchPending();
    ASSERT_EQ(target.received.size(), 2u);
    EXPECT_EQ(target.received[1].GetInt32("opcode"), B_DEVICE_UNMOUNTED);
    EXPECT_EQ(target.received[1].GetInt32("device"), int32(makedev(8, 33)));
}

TEST(MountWatcher, MissingTableWatchesNothing)
{
    Collector target;
    // Without a readable table nothing is watched, and Recheck finds no changes.
    MountWatcher watcher(BMessenger(&target), "/nonexistent/mountinfo");
    EXPECT_FALSE(watcher.IsWatching());
    EXPECT_EQ(watcher.Recheck(), 0);
}

TEST(MountWatcher, RealMountSendsANoticeByItself)
{
    scratch::Dir dir("mountpoint");
    Collector target;
    ASSERT_EQ(watch_node(nullptr, B_WATCH_MOUNT, BMessenger(&target)), B_OK);
    // Mounting needs privileges; stopping the watch before skipping leaves no registration behind.
    if (mount("velquor-test", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0) {
        stop_watching(BMessenger(&target));
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    bool mounted = false;
    // Up to 100 waits; received keeps growing, so each pass rescans every message.
    for (int i = 0; i < 100 && !mounted; i++) {
        target.WaitAndDispatch(100000);
        for (const BMessage& m : target.received)
            mounted = mounted || (m.GetInt32("opcode") == B_DEVICE_MOUNTED &&
                                  m.GetString("path") == dir.Path());
    }
    umount(dir.Path().c_str());
    EXPECT_TRUE(mounted);
    bool unmounted = false;
    for (int i = 0; i < 100 && !unmounted; i++) {
        target.WaitAndDispatch(100000);
        for (const BMessage& m : target.received)
            unmounted = unmounted || m.GetInt32("opcode") == B_DEVICE_UNMOUNTED;
    }
    EXPECT_TRUE(unmounted);
    EXPECT_EQ(stop_watching(BMessenger(&target)), B_OK);
    // A second stop finds no registration left.
    EXPECT_EQ(stop_watching(BMessenger(&target)), B_BAD_VALUE);
}

TEST(NodeMonitor, OnlyMountWatchingIsSupported)
{
    Collector target;
    // Only B_WATCH_MOUNT with a valid messenger is accepted.
    EXPECT_EQ(watch_node(nullptr, B_WATCH_STAT, BMessenger(&target)), B_BAD_VALUE);
    EXPECT_EQ(watch_node(nullptr, B_WATCH_MOUNT, BMessenger()), B_BAD_VALUE);
}
