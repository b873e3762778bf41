/*
 * Stores records as escaped, tab-separated lines in a file opened in append mode. Open cuts any
 * torn tail so that every line starts cleanly and records the length as both appended and durable.
 * Append writes one whole line per call, optionally syncs it, and advances fSize and, when
 * flushed, fDurableSize. fDurableSize is the length the power-cut test hook truncates back to.
 * Read reassembles the complete lines with Split, the inverse of Escape. Flush and UniqueId are
 * standalone helpers for files kept beside a journal.
 */
#include "JournalFile.h"

#include "Environment.h"
#include "StopContext.h"
#include "SystemCalls.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{

// Cap on the text Read accumulates; past it Read gives up with B_BAD_DATA.
constexpr size_t kMaxJournalSize = 256 * 1024 * 1024;

// Escaping keeps a tab or newline inside a field from splitting it: "a<tab>b" is written as "a\tb"
// with a literal backslash and t.
std::string Escape(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

JournalFile::Record Split(const std::string& line)
{
    // Starts with one empty field, so an empty line reads back as a single empty field, and each
    // tab opens a new one.
    JournalFile::Record record(1);
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (c == '\t') {
            record.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            char next = line[++i];
            // "\t" and "\n" decode to tab and newline; any other escaped character, such as a
            // second backslash, stands for itself. A backslash ending the line is kept literally.
            record.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            record.back() += c;
        }
    }
    return record;
}

// The record count named by a test hook's variable; 0 when unset.
long HookCount(const char* name)
{
    std::string value;
    // A value strtol cannot parse gives 0, which leaves that hook off.
    return Environment::Get(name, &value) ? strtol(value.c_str(), nullptr, 10) : 0;
}

// Counts appends made by every JournalFile in the process, so a hook's N spans all journals, not
// one object.
long sAppended = 0;

} // namespace

JournalFile::~JournalFile()
{
    Close();
}

status_t JournalFile::Open(const std::string& path)
{
    Close();
    struct stat st;
    // Checked before opening, because O_CREAT would make the name exist; O_NOFOLLOW then refuses a
    // link as the last component.
    bool existed = SystemCalls::GetLinkStat(path.c_str(), &st) == B_OK;
    status_t status = SystemCalls::Open(
        path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, &fFile, 0644);
    if (status != B_OK)
        return status;
    fPath = path;
    fCount = 0;
    // A record torn by a power cut is cut off, so that the next one starts a line.
    if (existed && st.st_size > 0) {
        off_t end = st.st_size;
        char last = 0;
        size_t got = 0;
        // Walks back byte by byte to the last newline. With a 10-byte file whose last newline is
        // at offset 6, end stops at 7 and the 3-byte tail is cut. A file without any newline is
        // cut to 0, and a failed read stops the walk where it is.
        while (end > 0 && SystemCalls::ReadAt(fFile.Get(), &last, 1, end - 1, &got) == B_OK &&
               got == 1 && last != '\n')
            end--;
        if (end != st.st_size) {
            status = SystemCalls::Truncate(fFile.Get(), end);
            if (status != B_OK) {
                Close();
                return status;
            }
        }
        fSize = end;
    } else {
        fSize = 0;
    }
    // What survives Open is treated as already on the disk.
    fDurableSize = fSize;
    if (!existed) {
        size_t slash = path.rfind('/');
        // The folder keeps its trailing slash here, e.g. "/j/x.log" gives "/j/"; syncing it makes
        // the new name durable.
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        FileDescriptor folderFile;
        if (SystemCalls::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, &folderFile) ==
            B_OK)
            SystemCalls::Sync(folderFile.Get());
    }
    return B_OK;
}

void JournalFile::Close()
{
    fFile.Close();
}

status_t JournalFile::Append(const Record& record, bool flush)
{
    if (!fFile.IsValid())
        return B_NO_INIT;
    std::string line;
    for (size_t i = 0; i < record.size(); i++) {
        if (i > 0)
            line += '\t';
        line += Escape(record[i]);
    }
    line += '\n';
    // The whole line goes out in one call, so a reader or a later Open finds either the full
    // record or a torn tail to drop.
    status_t status = SystemCalls::WriteFull(fFile.Get(), line.data(), line.size());
    if (status == B_OK && flush)
        status = SystemCalls::SyncData(fFile.Get());
    // On failure neither the count nor the sizes advance.
    if (status != B_OK)
        return status;
    fCount++;
    fSize += off_t(line.size());
    if (flush)
        fDurableSize = fSize;
    // The hook variables are read once per process, at the first successful append.
    static const long killAfter = HookCount("VELQUOR_TEST_KILL_AFTER_RECORDS");
    static const long cutAfter = HookCount("VELQUOR_TEST_CUT_POWER_AFTER_RECORDS");
    static const long holdAfter = HookCount("VELQUOR_TEST_HOLD_AFTER_RECORDS");
    ++sAppended;
    // Compared with >=, so with N=3 the third append kills the process.
    if (killAfter > 0 && sAppended >= killAfter)
        SystemCalls::RaiseSignal(SIGKILL);
    if (cutAfter > 0 && sAppended >= cutAfter) {
        // A power cut: what was not flushed is lost.
        SystemCalls::Truncate(fFile.Get(), fDurableSize);
        SystemCalls::RaiseSignal(SIGKILL);
    }
    // Compared with ==, so the hold happens once, at exactly the Nth append; only the checkpoint
    // ends it.
    if (holdAfter > 0 && sAppended == holdAfter) {
        // Held until the worker is stopped (or the process killed).
        for (;;) {
            StopContext::Checkpoint();
            SystemCalls::Sleep(10 * 1000);
        }
    }
    return B_OK;
}

status_t JournalFile::Read(const std::string& path, std::vector<Record>* records)
{
    records->clear();
    FileDescriptor fd;
    status_t status = SystemCalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, &fd);
    if (status != B_OK)
        return status;
    std::string text;
    char buffer[65536];
    for (;;) {
        size_t got = 0;
        // A read error ends reading like the end of the file, and the lines complete so far are
        // still returned.
        if (SystemCalls::Read(fd.Get(), buffer, sizeof(buffer), &got) != B_OK || got == 0)
            break;
        text.append(buffer, got);
        if (text.size() > kMaxJournalSize)
            return B_BAD_DATA;
    }
    fd.Close();
    size_t start = 0;
    // Only text followed by a newline becomes a record, so a final line without one is ignored.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        records->push_back(Split(text.substr(start, end - start)));
    return B_OK;
}

std::string JournalFile::UniqueId()
{
    // Sixteen bytes give the 32 hexadecimal digits.
    unsigned char bytes[16] = {};
    if (SystemCalls::GetRandomBytes(bytes, sizeof(bytes)) != B_OK) {
        // No entropy source: the process, the time and an address still tell runs apart.
        struct timespec now = {};
        SystemCalls::GetRealTime(&now);
        // Mixes seconds, process id, nanoseconds and a stack address into the 16 bytes.
        uint64 mix[2] = {uint64(now.tv_sec) * 1000000007u ^ uint64(SystemCalls::ProcessId()),
                         uint64(now.tv_nsec) ^ uint64(reinterpret_cast<uintptr_t>(&now))};
        memcpy(bytes, mix, sizeof(bytes));
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : bytes) {
        // High nibble first, so a byte 0xa5 becomes "a5".
        id += kDigits[byte >> 4];
        id += kDigits[byte & 15];
    }
    return id;
}

status_t JournalFile::Flush(const std::string& path)
{
    struct stat facts;
    status_t status = SystemCalls::GetLinkStat(path.c_str(), &facts);
    if (status != B_OK)
        return status;
    // A link is written with its folder; a file or folder is flushed itself.
    if (!S_ISLNK(facts.st_mode)) {
        FileDescriptor file;
        status = SystemCalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, &file);
        if (status == B_OK)
            status = SystemCalls::Sync(file.Get());
        if (status != B_OK)
            return status;
    }
    size_t slash = path.find_last_of('/');
    // "/a/b" gives "/a", "/x" gives "/", and a bare "x" gives ".".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    FileDescriptor folderFile;
    status = SystemCalls::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, &folderFile);
    if (status == B_OK)
        status = SystemCalls::Sync(folderFile.Get());
    return status;
}
