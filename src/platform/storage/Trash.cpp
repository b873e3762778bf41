#include "Trash.h"

#include "Directory.h"
#include "Entry.h"
#include "Path.h"
#include "SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace
{

std::string DataHome()
{
    const char* data = getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return BPath::Normalize(data);
    const char* home = getenv("HOME");
    return BPath::Normalize(std::string(home != nullptr && home[0] == '/' ? home : "/") +
                            "/.local/share");
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

// Removes an entry and everything inside it, without following links.
status_t RemoveTree(const std::string& path)
{
    if (nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS) != 0)
        return StatusFromErrno(errno);
    return B_OK;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

status_t Trash::GetFolder(std::string* trash, bool create)
{
    if (trash == nullptr)
        return B_BAD_VALUE;
    *trash = DataHome() + "/Trash";
    if (!create)
        return B_OK;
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
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (replace ? O_TRUNC : O_EXCL);
    int fd = open(info.c_str(), flags, 0600);
    if (fd < 0)
        return StatusFromErrno(errno);
    ssize_t wrote = write(fd, text.data(), text.size());
    int error = wrote < 0 ? errno : (size_t(wrote) != text.size() ? EIO : 0);
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        unlink(info.c_str());
        return StatusFromErrno(error);
    }
    return B_OK;
}

status_t Trash::RemoveInfo(const char* name)
{
    if (!IsValidName(name))
        return B_BAD_VALUE;
    std::string info = InfoFolder() + "/" + name + ".trashinfo";
    return unlink(info.c_str()) == 0 ? B_OK : StatusFromErrno(errno);
}

status_t Trash::MoveEntry(const char* path, const char* name, bool replace)
{
    if (path == nullptr || path[0] == '\0' || !IsValidName(name))
        return B_BAD_VALUE;
    std::string source = BPath::Normalize(path);
    struct stat st;
    if (lstat(source.c_str(), &st) != 0)
        return StatusFromErrno(errno);
    std::string trash;
    status_t status = GetFolder(&trash, true);
    if (status != B_OK)
        return status;
    std::string target = TrashPath(name);
    if (source == target)
        return B_BAD_VALUE;
    struct stat folder;
    if (stat(FilesFolder().c_str(), &folder) != 0)
        return StatusFromErrno(errno);
    if (folder.st_dev != st.st_dev)
        return B_CROSS_DEVICE_LINK;
    if (!replace && IsNameTaken(name))
        return B_FILE_EXISTS;
    status = WriteInfo(name, source.c_str(), time(nullptr), replace);
    if (status != B_OK)
        return status;
    if (replace && Exists(target)) {
        status = RemoveTree(target);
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
