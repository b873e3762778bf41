/*
 * Keeps the user's Trash in a files folder and an info folder under the data home. DataHome finds
 * that home from XDG_DATA_HOME or HOME, and the folder helpers build their paths from it. Names
 * are checked as single path components that also leave room for the ".trashinfo" suffix.
 * WriteInfo writes a record holding the percent-encoded original path and the local deletion time.
 * MoveEntry checks its inputs and the device, writes the record, removes any entry it replaces,
 * then renames the entry into the Trash, and takes the record back out if a later step fails.
 */
#include "Trash.h"

#include "Directory.h"
#include "Entry.h"
#include "Environment.h"
#include "Path.h"
#include "SystemCalls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// XDG_DATA_HOME is used only when it is absolute. Otherwise the home is HOME/.local/share, and an
// empty or relative HOME gives "/.local/share".
std::string DataHome()
{
    std::string data = Environment::Value("XDG_DATA_HOME");
    if (!data.empty() && data[0] == '/')
        return BPath::Normalize(data);
    std::string home = Environment::Value("HOME");
    return BPath::Normalize((!home.empty() && home[0] == '/' ? home : std::string("/")) +
                            "/.local/share");
}

bool Exists(const std::string& path)
{
    struct stat st;
    // Any stat failure, not only a missing entry, reads as not existing.
    return SystemCalls::GetLinkStat(path.c_str(), &st) == B_OK;
}

} // namespace

status_t Trash::GetFolder(std::string* trash, bool create)
{
    if (trash == nullptr)
        return B_BAD_VALUE;
    *trash = DataHome() + "/Trash";
    if (!create)
        return B_OK;
    // The Trash folder is made before its two subfolders, and the first failure is returned while
    // folders already made stay in place.
    for (const std::string& folder : {*trash, *trash + "/files", *trash + "/info"}) {
        status_t status = create_directory(folder.c_str(), 0700);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

std::string Trash::FilesFolder()
{
    return DataHome() + "/Trash/files";
}

std::string Trash::InfoFolder()
{
    return DataHome() + "/Trash/info";
}

bool Trash::IsValidName(const char* name)
{
    // The length check keeps name plus ".trashinfo" under B_FILE_NAME_LENGTH, so every valid entry
    // name can also name its record.
    return name != nullptr && name[0] != '\0' && strchr(name, '/') == nullptr &&
           strcmp(name, ".") != 0 && strcmp(name, "..") != 0 &&
           strlen(name) + strlen(".trashinfo") < B_FILE_NAME_LENGTH;
}

std::string Trash::TrashPath(const char* name)
{
    return FilesFolder() + "/" + (name != nullptr ? name : "");
}

bool Trash::IsNameTaken(const char* name)
{
    // An invalid name counts as taken, so a caller searching for a free name never picks one.
    if (!IsValidName(name))
        return true;
    return Exists(TrashPath(name)) || Exists(InfoFolder() + "/" + name + ".trashinfo");
}

std::string Trash::EncodePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (char c : path) {
        uint8 byte = uint8(c);
        // Each byte is widened to uint8 first so isalnum never gets a negative value. For example,
        // a space becomes "%20" and byte 0xE9 becomes "%E9".
        if (isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            result += c;
        } else {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0xF];
        }
    }
    return result;
}

std::string Trash::InfoText(const std::string& originalPath, time_t when)
{
    struct tm local;
    // The date is local time with no zone offset, matching the header's "local time".
    localtime_r(&when, &local);
    char date[96];
    snprintf(date, sizeof(date), "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return "[Trash Info]\nPath=" + EncodePath(originalPath) + "\nDeletionDate=" + date + "\n";
}

status_t Trash::WriteInfo(const char* name, const char* originalPath, time_t when, bool replace)
{
    if (!IsValidName(name) || originalPath == nullptr || originalPath[0] != '/')
        return B_BAD_VALUE;
    std::string trash;
    status_t status = GetFolder(&trash, true);
    if (status != B_OK)
        return status;
    std::string info = InfoFolder() + "/" + name + ".trashinfo";
    std::string text = InfoText(BPath::Normalize(originalPath), when);
    // Without replace, O_EXCL makes an existing record fail. O_NOFOLLOW refuses a record path that
    // is a symbolic link.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (replace ? O_TRUNC : O_EXCL);
    FileDescriptor file;
    status = SystemCalls::Open(info.c_str(), flags, &file, 0600);
    if (status != B_OK)
        return status;
    size_t wrote = 0;
    status = SystemCalls::Write(file.Get(), text.data(), text.size(), &wrote);
    if (status == B_OK && wrote != text.size())
        status = B_IO_ERROR;
    status_t closed = file.Close();
    if (status == B_OK)
        status = closed;
    // A failed or short write, or a failed close, unlinks the record so no partial record stays
    // behind. With replace, the earlier record was already truncated and is gone as well.
    if (status != B_OK) {
        SystemCalls::Unlink(info.c_str());
        return status;
    }
    return B_OK;
}

status_t Trash::RemoveInfo(const char* name)
{
    if (!IsValidName(name))
        return B_BAD_VALUE;
    std::string info = InfoFolder() + "/" + name + ".trashinfo";
    return SystemCalls::Unlink(info.c_str());
}

status_t Trash::MoveEntry(const char* path, const char* name, bool replace)
{
    if (path == nullptr || path[0] == '\0' || !IsValidName(name))
        return B_BAD_VALUE;
    std::string source = BPath::Normalize(path);
    struct stat st;
    status_t status = SystemCalls::GetLinkStat(source.c_str(), &st);
    if (status != B_OK)
        return status;
    std::string trash;
    status = GetFolder(&trash, true);
    if (status != B_OK)
        return status;
    std::string target = TrashPath(name);
    // Trashing the entry onto its own Trash path is refused before anything is created or moved.
    if (source == target)
        return B_BAD_VALUE;
    struct stat folder;
    status = SystemCalls::GetStat(FilesFolder().c_str(), &folder);
    if (status != B_OK)
        return status;
    // A rename cannot cross devices, so this check comes before the record is written and leaves
    // everything unchanged.
    if (folder.st_dev != st.st_dev)
        return B_CROSS_DEVICE_LINK;
    if (!replace && IsNameTaken(name))
        return B_FILE_EXISTS;
    // The record is written before the move so the entry never sits in the Trash without one. Each
    // later failure removes the record again.
    status = WriteInfo(name, source.c_str(), time(nullptr), replace);
    if (status != B_OK)
        return status;
    // With replace, the old entry of that name is removed first so the rename finds the target
    // free.
    if (replace && Exists(target)) {
        status = SystemCalls::RemoveTree(target.c_str());
        if (status != B_OK) {
            RemoveInfo(name);
            return status;
        }
    }
    BEntry entry(source.c_str());
    status = entry.Rename(target.c_str(), false);
    if (status != B_OK) {
        // The record must not outlive a move that did not happen.
        RemoveInfo(name);
        return status;
    }
    return B_OK;
}
