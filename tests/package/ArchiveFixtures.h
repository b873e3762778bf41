// Helpers shared by the package tests: hand-made zip archives (for names no honest
// tool writes), a snapshot of a folder tree, an environment variable set for one scope
// and the listing of the temporary folder.
#pragma once

#include "Scratch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <zlib.h>

namespace fixtures
{

namespace fs = std::filesystem;

struct ZipEntry {
    std::string name;
    std::string data;        // a link's target for a link
    bool fatHost = false;    // written as by a DOS tool (backslashes are separators)
    uint32_t mode = 0100644; // type and permission bits, as a Unix tool records them
    int64_t modified = -1;   // seconds since 1970 in UTC (an extended timestamp), or none
    uint16_t flags = 0;      // general purpose flags (bit 0: encrypted)
    int64_t declared = -1;   // the uncompressed size the headers claim, else the true one
    uint16_t method = 0;     // 0 stored; 8 deflated, with the stream in deflated
    std::string deflated{};
};

// A link entry pointing at target.
inline ZipEntry LinkEntry(const std::string& name, const std::string& target)
{
    ZipEntry entry{name, target};
    entry.mode = 0120777;
    return entry;
}

// A folder entry (the name gets its trailing '/').
inline ZipEntry FolderEntry(const std::string& name, uint32_t permissions = 0755)
{
    ZipEntry entry{name + "/", ""};
    entry.mode = 040000 | permissions;
    return entry;
}

inline uint32_t Crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put16(std::string& out, uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

inline void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A zip archive holding the entries in order, stored unless an entry brings its own
// deflated stream.
inline std::string MakeZip(const std::vector<ZipEntry>& entries)
{
    std::string archive, central;
    for (const ZipEntry& entry : entries) {
        uint32_t offset = uint32_t(archive.size());
        uint32_t crc = Crc32(entry.data);
        const std::string& stored = entry.method == 8 ? entry.deflated : entry.data;
        uint32_t declared =
            entry.declared >= 0 ? uint32_t(entry.declared) : uint32_t(entry.data.size());
        std::string extra;
        if (entry.modified >= 0) {
            Put16(extra, 0x5455);
            Put16(extra, 5);
            extra.push_back(char(1));
            Put32(extra, uint32_t(entry.modified));
        }
        auto header = [&](std::string& out) {
            Put16(out, entry.flags);
            Put16(out, entry.method);
            Put32(out, 0);
            Put32(out, crc);
            Put32(out, uint32_t(stored.size()));
            Put32(out, declared);
            Put16(out, uint32_t(entry.name.size()));
            Put16(out, uint32_t(extra.size()));
        };
        Put32(archive, 0x04034b50);
        Put16(archive, 20);
        header(archive);
        archive += entry.name + extra + stored;

        Put32(central, 0x02014b50);
        Put16(central, entry.fatHost ? 20 : (3u << 8) | 20);
        Put16(central, 20);
        header(central);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, entry.fatHost ? 0 : (entry.mode << 16));
        Put32(central, offset);
        central += entry.name + extra;
    }
    uint32_t centralOffset = uint32_t(archive.size());
    archive += central;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, uint32_t(entries.size()));
    Put16(archive, uint32_t(entries.size()));
    Put32(archive, uint32_t(central.size()));
    Put32(archive, centralOffset);
    Put16(archive, 0);
    return archive;
}

// Needs zlib linked (the platform tests link it).
// A raw deflate stream of data, as zip archives hold it.
inline std::string Deflate(const std::string& data)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A deflated entry whose headers claim declared bytes whatever the stream holds.
inline ZipEntry Deflated(const std::string& name, const std::string& data, int64_t declared = -1)
{
    ZipEntry entry{name, data};
    entry.method = 8;
    entry.deflated = Deflate(data);
    entry.declared = declared;
    return entry;
}

// Every entry below root by relative path: "dir", "file:<contents>" or "link:<target>".
inline std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(root, error)))
        return tree;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::string relative = fs::relative(it->path(), root).string();
        fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            tree[relative] = "link:" + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status))
            tree[relative] = "dir";
        else
            tree[relative] = "file:" + scratch::ReadFile(it->path().string());
    }
    return tree;
}

// The names in the temporary folder (TMPDIR).
inline std::set<std::string> TempListing()
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(scratch::Temp(), error))
        names.insert(entry.path().filename().string());
    return names;
}

// Sets (or, with null, unsets) an environment variable until the scope ends.
class EnvGuard
{
public:
    EnvGuard(const char* name, const char* value) : fName(name)
    {
        if (const char* old = std::getenv(name))
            fOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (fOld)
            setenv(fName.c_str(), fOld->c_str(), 1);
        else
            unsetenv(fName.c_str());
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string fName;
    std::optional<std::string> fOld;
};

// A name made of every character that has broken shell commands and option parsers.
inline const std::string kHostileName = "-odd name \"q\" 'a' $HOME `id` back\\slash\nline \xC3\xA9";

// Random-looking bytes that do not compress.
inline std::string NoiseBytes(size_t size, uint32_t seed = 12345)
{
    std::string bytes(size, '\0');
    uint64_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = char(state & 0xFF);
    }
    return bytes;
}

} // namespace fixtures
