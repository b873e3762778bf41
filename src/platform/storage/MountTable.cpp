/*
 * Turns the kernel's mount table into MountEntry values and answers questions about volumes from
 * them. Read loads the table text from the configured path and passes it to Parse, together with
 * the configured sysfs root and label folder. Parse derives each entry's flags from its
 * file-system type, the sysfs removable flag and the label links. These three process-wide
 * settings share one mutex, and each falls back to its default when empty. Listed, FindMountFor,
 * FindDevice and BootEntry reread the table on every call, so nothing parsed is kept between
 * calls. FindBoot picks the mount holding the home folder; Listed puts it first and BootEntry
 * returns it.
 */
#include "MountTable.h"

#include "FolderRoots.h"
#include "MountTableFile.h"
#include "Path.h"
#include "SystemCalls.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

// Keeps only the low 32 bits through uint32, so two device numbers that differ only above bit 31
// compare equal here.
dev_t32 DeviceOf(dev_t device)
{
    return dev_t32(uint32(device));
}

namespace
{

// Guards the three settings below; Setting and the setters take it, so a concurrent Set call never
// overlaps a read.
std::mutex sSettingsLock;
std::string sTablePath;
std::string sSysRoot;
std::string sLabelFolder;

const std::set<std::string> kNativeSystems = {"ext2",  "ext3", "ext4", "xfs",
                                              "btrfs", "f2fs", "zfs",  "jfs"};
const std::set<std::string> kSharedSystems = {"nfs",   "nfs4",       "cifs",  "smb3",
                                              "smbfs", "fuse.sshfs", "sshfs", "9p"};
const std::set<std::string> kNetworkSystems = {"nfs",   "nfs4",       "cifs",  "smb3",
                                               "smbfs", "fuse.sshfs", "sshfs", "9p",
                                               "ceph",  "glusterfs",  "afs"};
const std::set<std::string> kMemorySystems = {"tmpfs", "ramfs"};
// A type here is listed only if it is also a network type, and none of the network types appear
// here. tmpfs and ramfs are in this set and in kMemorySystems, so they are neither listed nor
// persistent.
const std::set<std::string> kPseudoSystems = {
    "proc",        "sysfs",      "devtmpfs",  "devpts",      "cgroup",  "cgroup2",
    "securityfs",  "debugfs",    "tracefs",   "configfs",    "fusectl", "mqueue",
    "hugetlbfs",   "pstore",     "bpf",       "binfmt_misc", "autofs",  "efivarfs",
    "rpc_pipefs",  "nsfs",       "selinuxfs", "overlay",     "nfsd",    "fuse.gvfsd-fuse",
    "fuse.portal", "fuse.lxcfs", "squashfs",  "devfs",       "tmpfs",   "ramfs"};

// Returns a copy taken under the lock. An empty setting yields the fallback, which is how setting
// "" restores the default.
std::string Setting(const std::string& value, const char* fallback)
{
    std::lock_guard<std::mutex> lock(sSettingsLock);
    return value.empty() ? fallback : value;
}

// Mount table fields escape space, tab, newline and backslash as \ooo.
std::string UnescapeOctal(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); i++) {
        // The size test makes sure three digits follow the backslash. Limiting the first digit to
        // 0-3 keeps the value within 0377, so it fits one byte. Example: "\040" gives 0*64+4*8+0 =
        // 32, a space. Any other backslash is copied unchanged.
        if (text[i] == '\\' && text.size() - i >= 4 && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            result +=
                char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Label links escape unsafe bytes as \xHH.
std::string UnescapeHex(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && text.size() - i >= 4 && text[i + 1] == 'x' &&
            isxdigit(uint8(text[i + 2])) && isxdigit(uint8(text[i + 3]))) {
            // The two hex digits parse as a value from 0 to 255 and become one byte, and i then
            // skips past them.
            result += char(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Yields an empty string when the path cannot be resolved; callers treat empty as no match.
std::string Resolve(const std::string& path)
{
    std::string resolved;
    if (SystemCalls::RealPath(path.c_str(), &resolved) != B_OK)
        return std::string();
    return resolved;
}

// Each link's name is the label, after hex unescaping. Its target is stored under two keys: the
// textually normalized path and the fully resolved one. emplace keeps the first value on a
// duplicate key, so when two labels name one device, whichever the folder listing gives first
// wins.
std::map<std::string, std::string> ReadLabels(const std::string& folder)
{
    std::map<std::string, std::string> labels; // device node path -> label
    std::vector<std::string> names;
    if (SystemCalls::ListFolder(folder.c_str(), &names) != B_OK)
        return labels;
    for (const std::string& name : names) {
        std::string link;
        if (SystemCalls::ReadLink((folder + "/" + name).c_str(), &link) != B_OK || link.empty())
            continue;
        // Links name their device relatively ("../../sdc1"): resolve by text first, so
        // that a device node that is itself a link still matches.
        std::string node = BPath::Normalize(link[0] == '/' ? link : folder + "/" + link);
        labels.emplace(node, UnescapeHex(name));
        std::string resolved = Resolve(node);
        if (!resolved.empty())
            labels.emplace(resolved, UnescapeHex(name));
    }
    return labels;
}

// Reads at most 64 bytes. The flag is true only when the text parses as the integer 1, so a
// missing file or "0" gives false.
bool ReadFlag(const std::string& path)
{
    std::string text;
    return WholeFile::ReadStart(path, 64, &text) == B_OK && std::atoi(text.c_str()) == 1;
}

// Example: 8:17 resolves <sysRoot>/dev/block/8:17 to its device folder. If that folder has no
// removable file, the folder above it, the disk, supplies the flag. A major number of 0 gives
// false without looking in sysfs.
bool IsRemovable(const std::string& sysRoot, unsigned major, unsigned minor)
{
    if (major == 0)
        return false;
    std::string device =
        sysRoot + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    std::string resolved = Resolve(device);
    if (resolved.empty())
        return false;
    struct stat st;
    if (SystemCalls::GetStat((resolved + "/removable").c_str(), &st) == B_OK)
        return ReadFlag(resolved + "/removable");
    // A partition: the disk holding it knows.
    std::string parent = resolved.substr(0, resolved.rfind('/'));
    return ReadFlag(parent + "/removable");
}

// The match must end at a '/' boundary. So "/mnt/a" holds "/mnt/a/b" and "/mnt/a" itself, but not
// "/mnt/ab". "/" holds every path.
bool IsPrefixFolder(const std::string& folder, const std::string& path)
{
    if (folder == "/")
        return true;
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

// Fields are split on whitespace, and std::find takes the first "-" as the separator. A line is
// kept only with at least 10 fields, at least 6 fields before the separator and 3 after it;
// otherwise, or when major:minor does not parse, it is skipped silently. Empty text gives an empty
// vector.
std::vector<MountEntry> MountTable::Parse(const std::string& text, const std::string& sysRoot,
                                          const std::string& labelFolder)
{
    std::vector<MountEntry> entries;
    std::map<std::string, std::string> labels = ReadLabels(labelFolder);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string field;
        while (fields >> field)
            parts.push_back(field);
        // id parent major:minor root mount-point options [optional...] - type source super
        auto separator = std::find(parts.begin(), parts.end(), "-");
        if (parts.size() < 10 || separator == parts.end() || separator - parts.begin() < 6 ||
            parts.end() - separator < 4)
            continue;
        unsigned major = 0, minor = 0;
        if (sscanf(parts[2].c_str(), "%u:%u", &major, &minor) != 2)
            continue;
        MountEntry entry;
        entry.device = DeviceOf(SystemCalls::MakeDevice(major, minor));
        entry.root = UnescapeOctal(parts[3]);
        entry.mountPoint = UnescapeOctal(parts[4]);
        entry.fileSystem = *(separator + 1);
        entry.source = UnescapeOctal(*(separator + 2));
        auto hasReadOnly = [](const std::string& options) {
            std::istringstream items(options);
            std::string item;
            while (std::getline(items, item, ','))
                if (item == "ro")
                    return true;
            return false;
        };
        // Read-only when "ro" appears in either the per-mount options or the super-block options
        // after the separator.
        entry.readOnly = hasReadOnly(parts[5]) || hasReadOnly(*(separator + 3));
        bool network = kNetworkSystems.count(entry.fileSystem) > 0;
        bool pseudo = kPseudoSystems.count(entry.fileSystem) > 0;
        // Network types are always listed; any other type needs a source under /dev/ and must not
        // be pseudo. Example: ext4 from /dev/sda1 is listed, overlay from "overlay" is not.
        entry.listed = network || (!pseudo && entry.source.compare(0, 5, "/dev/") == 0);
        entry.native = kNativeSystems.count(entry.fileSystem) > 0;
        entry.shared = kSharedSystems.count(entry.fileSystem) > 0;
        entry.persistent = kMemorySystems.count(entry.fileSystem) == 0 && (!pseudo || entry.listed);
        // sysfs is consulted only for listed block-device mounts, never for network ones.
        entry.removable = entry.listed && !network && IsRemovable(sysRoot, major, minor);
        // The normalized source is tried first, then the resolved one, matching either key
        // ReadLabels stored.
        if (entry.source.compare(0, 5, "/dev/") == 0) {
            auto found = labels.find(BPath::Normalize(entry.source));
            if (found == labels.end())
                found = labels.find(Resolve(entry.source));
            if (found != labels.end())
                entry.label = found->second;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Takes effect from the next Read. Entries already returned keep what they were parsed with.
void MountTable::SetPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(sSettingsLock);
    sTablePath = path;
}

void MountTable::SetSysRoot(const std::string& path)
{
    std::lock_guard<std::mutex> lock(sSettingsLock);
    sSysRoot = path;
}

void MountTable::SetLabelFolder(const std::string& path)
{
    std::lock_guard<std::mutex> lock(sSettingsLock);
    sLabelFolder = path;
}

std::string MountTable::Path()
{
    return Setting(sTablePath, MountTableFile::kSystemTable);
}

std::vector<MountEntry> MountTable::Read()
{
    // The kernel's table is small; a hostile file is cut at a generous bound.
    constexpr size_t kMaxTable = 4 * 1024 * 1024;
    // Parse skips malformed lines, so a read cut at the bound yields fewer entries rather than an
    // error.
    const std::string text = MountTableFile::ReadOnce(Path().c_str(), kMaxTable);
    return Parse(text, Setting(sSysRoot, "/sys"), Setting(sLabelFolder, "/dev/disk/by-label"));
}

namespace
{

// The first pass stats the home folder and keeps only mounts of that device whose mount point
// holds home. The longest mount point wins, and the strict comparison keeps the first of equal
// length. Example: home /home/u on the device mounted at both "/" and "/home" picks "/home". If
// the stat fails or nothing matches, the second pass takes the longest prefix on any device, and
// ">=" lets a later mount on the same point win.
bool FindBoot(const std::vector<MountEntry>& table, MountEntry* entry)
{
    std::string home = HomeFolder();
    struct stat st;
    if (SystemCalls::GetStat(home.c_str(), &st) == B_OK) {
        dev_t32 device = DeviceOf(st.st_dev);
        const MountEntry* best = nullptr;
        for (const auto& mount : table) {
            if (mount.device != device || !IsPrefixFolder(mount.mountPoint, home))
                continue;
            if (best == nullptr || mount.mountPoint.size() > best->mountPoint.size())
                best = &mount;
        }
        if (best != nullptr) {
            *entry = *best;
            return true;
        }
    }
    const MountEntry* best = nullptr;
    for (const auto& mount : table) {
        if (IsPrefixFolder(mount.mountPoint, home) &&
            (best == nullptr || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    if (best == nullptr)
        return false;
    *entry = *best;
    return true;
}

} // namespace

// The boot entry goes first even when it is not itself listed. Each further listed mount is added
// only if its device is new. A later mount of a known device replaces the earlier one only when it
// shows root "/" and the earlier does not. The boot slot is never replaced, so it stays as
// FindBoot chose it.
std::vector<MountEntry> MountTable::Listed()
{
    std::vector<MountEntry> table = Read();
    std::vector<MountEntry> volumes;
    MountEntry boot;
    bool haveBoot = FindBoot(table, &boot);
    if (haveBoot)
        volumes.push_back(boot);
    for (const auto& mount : table) {
        if (!mount.listed)
            continue;
        auto same = std::find_if(volumes.begin(), volumes.end(), [&](const MountEntry& known) {
            return known.device == mount.device;
        });
        if (same == volumes.end())
            volumes.push_back(mount);
        else if (same->root != "/" && mount.root == "/" && !(haveBoot && same == volumes.begin()))
            *same = mount; // prefer the mount that shows the whole file system
    }
    return volumes;
}

// The path is compared as text without resolving links. Example: for "/mnt/usb/x" with "/" and
// "/mnt/usb" mounted, "/mnt/usb" wins. With ">=", the later of two mounts on the same point wins.
bool MountTable::FindMountFor(const std::string& path, MountEntry* entry)
{
    if (entry == nullptr)
        return false;
    std::vector<MountEntry> table = Read();
    const MountEntry* best = nullptr;
    for (const auto& mount : table) {
        if (IsPrefixFolder(mount.mountPoint, path) &&
            (best == nullptr || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    if (best == nullptr)
        return false;
    *entry = *best;
    return true;
}

// Listed volumes are searched first, so a listed device returns its listed entry. Otherwise the
// table is read again, and the first mount of the device is kept unless a later one shows root "/"
// and the kept one does not.
bool MountTable::FindDevice(dev_t32 device, MountEntry* entry)
{
    if (entry == nullptr)
        return false;
    for (const auto& mount : Listed()) {
        if (mount.device == device) {
            *entry = mount;
            return true;
        }
    }
    const MountEntry* found = nullptr;
    for (const auto& mount : Read()) {
        if (mount.device == device &&
            (found == nullptr || (found->root != "/" && mount.root == "/"))) {
            *entry = mount;
            // found points at the copy just stored in *entry, so the next comparison checks that
            // copy's root.
            found = entry;
        }
    }
    return found != nullptr;
}

// Rereads the table and applies the same home-folder search as Listed, without the listed filter.
bool MountTable::BootEntry(MountEntry* entry)
{
    if (entry == nullptr)
        return false;
    return FindBoot(Read(), entry);
}
