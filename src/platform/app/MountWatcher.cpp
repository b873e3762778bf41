/*
 * Tracks mounted file systems by parsing a mountinfo-style table into a map keyed by mount id. The
 * constructor's first reading is the baseline. When the table can be waited on, a thread calls
 * Recheck after each change; other threads may also call it, and fLock serialises the comparison.
 * Recheck diffs the new map against fMounts, builds one B_NODE_MONITOR message per vanished or new
 * id, stores the new map and then sends the messages. The destructor wakes and joins the thread.
 */
#include "MountWatcher.h"

#include "AppDefs.h"
#include "Message.h"
#include "MountTable.h"
#include "SystemCalls.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace
{

// The mount table is small; anything larger than this is not a mount table.
constexpr size_t kMaxTableSize = 16 * 1024 * 1024;

// Mount points escape space, tab, newline and backslash as three octal digits.
std::string Unescape(const std::string& text)
{
    // A backslash followed by three octal digits becomes that byte; the first digit must be 0 to 3
    // so the value fits in a byte. For example "\040" is 0*64+4*8+0 = 32, a space. Any other
    // backslash is copied as is.
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

MountWatcher::MountWatcher(const BMessenger& target, const char* tablePath)
    : fTarget(target), fPath(tablePath != nullptr ? tablePath : MountTable::Path())
{
    // If the table cannot be opened, nothing is read and no thread starts, so IsWatching is false
    // and Recheck returns 0. The baseline is parsed before the thread exists, so Run cannot race
    // with it.
    if (fTable.Open(fPath.c_str()) != B_OK)
        return;
    fMounts = Parse(ReadTable());
    if (!fTable.CanWait())
        return;
    fThread = std::thread(&MountWatcher::Run, this);
}

MountWatcher::~MountWatcher()
{
    if (fThread.joinable()) {
        fTable.Wake();
        fThread.join();
    }
}

void MountWatcher::Run()
{
    for (;;) {
        MountTableFile::WaitResult result = fTable.Wait();
        // Any result other than kChanged ends the thread, which is why the destructor calls Wake
        // before join.
        if (result != MountTableFile::kChanged)
            return;
        Recheck();
    }
}

std::string MountWatcher::ReadTable()
{
    return fTable.ReadAll(kMaxTableSize);
}

int32 MountWatcher::Recheck()
{
    std::vector<BMessage> notices;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fTable.IsOpen())
            return 0;
        std::map<int64, Mount> now = Parse(ReadTable());
        // A mount whose id stays in the table is not reported, even if its device or point
        // changed.
        for (const auto& [id, mount] : fMounts) {
            if (now.count(id) == 0) {
                BMessage notice(B_NODE_MONITOR);
                notice.AddInt32("opcode", B_DEVICE_UNMOUNTED);
                notice.AddInt32("device", int32(mount.device));
                notice.AddString("path", mount.point.c_str());
                notices.push_back(std::move(notice));
            }
        }
        for (const auto& [id, mount] : now) {
            if (fMounts.count(id) == 0) {
                BMessage notice(B_NODE_MONITOR);
                notice.AddInt32("opcode", B_DEVICE_MOUNTED);
                notice.AddInt32("new device", int32(mount.device));
                // The device the mount point lies on: the longest other mount containing it.
                dev_t parent = 0;
                // For example, with "/" and "/boot" mounted, "/boot/home" gets "/boot" (length 5)
                // over "/" (length 1). "/" contains every point but itself, and the '/' check
                // keeps "/bootx" out of "/boot". With no container the parent is 0.
                size_t best = 0;
                for (const auto& [otherId, other] : now) {
                    if (otherId == id)
                        continue;
                    const std::string& p = other.point;
                    bool contains = p == "/" ? mount.point.size() > 1
                                             : mount.point.size() > p.size() &&
                                                   mount.point.compare(0, p.size(), p) == 0 &&
                                                   mount.point[p.size()] == '/';
                    if (contains && p.size() >= best) {
                        best = p.size();
                        parent = other.device;
                    }
                }
                notice.AddInt32("device", int32(parent));
                notice.AddString("path", mount.point.c_str());
                notices.push_back(std::move(notice));
            }
        }
        fMounts = std::move(now);
    }
    // The messages are sent after fLock is released, so delivery never runs under the lock.
    for (const BMessage& notice : notices)
        fTarget.SendMessage(notice);
    return int32(notices.size());
}

std::map<int64, MountWatcher::Mount> MountWatcher::Parse(const std::string& text)
{
    std::map<int64, Mount> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        int64 mountId = 0;
        // The id must be entirely decimal, and the device must be "major:minor" with nothing else,
        // e.g. "98:0" gives major 98 and minor 0. A repeated id keeps the last line's values.
        auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), mountId);
        if (error != std::errc() || end != id.data() + id.size())
            continue;
        size_t colon = device.find(':');
        if (colon == std::string::npos)
            continue;
        char* majorEnd = nullptr;
        char* minorEnd = nullptr;
        unsigned long major = std::strtoul(device.c_str(), &majorEnd, 10);
        unsigned long minor = std::strtoul(device.c_str() + colon + 1, &minorEnd, 10);
        if (majorEnd != device.c_str() + colon || *minorEnd != '\0' || point.empty())
            continue;
        Mount mount;
        mount.device = SystemCalls::MakeDevice(unsigned(major), unsigned(minor));
        mount.point = Unescape(point);
        mounts[mountId] = mount;
    }
    return mounts;
}
