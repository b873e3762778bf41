#include "MountWatcher.h"

#include "AppDefs.h"
#include "Message.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace
{

// The mount table is small; anything larger than this is not a mount table.
constexpr size_t kMaxTableSize = 16 * 1024 * 1024;

// Mount points escape space, tab, newline and backslash as three octal digits.
std::string Unescape(const std::string& text)
{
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
    : fTarget(target), fPath(tablePath != nullptr ? tablePath : "")
{
    fFd = open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fFd < 0)
        return;
    fMounts = Parse(ReadTable());
    if (pipe2(fWakePipe, O_CLOEXEC) != 0) {
        fWakePipe[0] = fWakePipe[1] = -1;
        return;
    }
    fThread = std::thread(&MountWatcher::Run, this);
}

MountWatcher::~MountWatcher()
{
    if (fThread.joinable()) {
        char byte = 0;
        ssize_t written;
        do {
            written = write(fWakePipe[1], &byte, 1);
        } while (written < 0 && errno == EINTR);
        fThread.join();
    }
    for (int fd : {fWakePipe[0], fWakePipe[1], fFd}) {
        if (fd >= 0)
            close(fd);
    }
}

void MountWatcher::Run()
{
    for (;;) {
        pollfd fds[2] = {{fFd, POLLPRI, 0}, {fWakePipe[0], POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & (POLLPRI | POLLERR))
            Recheck();
        else if (fds[0].revents & POLLNVAL)
            return;
    }
}

std::string MountWatcher::ReadTable()
{
    std::string text;
    if (lseek(fFd, 0, SEEK_SET) < 0)
        return text;
    char buffer[8192];
    for (;;) {
        ssize_t got = read(fFd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (text.size() + size_t(got) > kMaxTableSize)
            break;
        text.append(buffer, size_t(got));
    }
    return text;
}

int32 MountWatcher::Recheck()
{
    std::vector<BMessage> notices;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fFd < 0)
            return 0;
        std::map<int64, Mount> now = Parse(ReadTable());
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
        char* end = nullptr;
        errno = 0;
        long long mountId = std::strtoll(id.c_str(), &end, 10);
        if (errno != 0 || end == id.c_str() || *end != '\0')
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
        mount.device = makedev(major, minor);
        mount.point = Unescape(point);
        mounts[mountId] = mount;
    }
    return mounts;
}
