/*
 * BMimeType holds a type string that passed IsValid, and fStatus, which is B_NO_INIT until SetTo
 * succeeds. Each type has a record below "<platform data folder>/mime/" named by its lowercased
 * text: a folder for a supertype-only type, otherwise a file inside its supertype's folder. The
 * type itself, the preferred application and the application hint live as attributes on that
 * record. Setters create the record on demand through _OpenRecordForWriting, which calls Install.
 * Getters open the record directly and report B_ENTRY_NOT_FOUND when it cannot be opened.
 */
#include "MimeType.h"

#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "Path.h"
#include "SystemCalls.h"
#include "TypeConstants.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{

// Names of the attributes kept on a type's record.
constexpr const char* kTypeAttribute = "META:TYPE";
constexpr const char* kPreferredAppAttribute = "META:PREF_APP";
constexpr const char* kAppHintAttribute = "META:PPATH";

std::string Lower(std::string text)
{
    // Goes through uint8 so that bytes above 127 never reach tolower as negative values.
    for (char& c : text)
        c = char(tolower(uint8(c)));
    return text;
}

bool ValidPart(const std::string& part)
{
    // Rejects empty parts, "." and "..", which as path names would escape the record layout, then
    // spaces, control and non-ASCII bytes, and the separator characters listed.
    if (part.empty() || part == "." || part == "..")
        return false;
    for (char c : part) {
        if (uint8(c) <= 32 || uint8(c) >= 127 || strchr("()<>@,;:\\\"/[]?=", c) != nullptr)
            return false;
    }
    return true;
}

} // namespace

BMimeType::BMimeType(const char* type)
{
    SetTo(type);
}

bool BMimeType::IsValid(const char* type)
{
    if (type == nullptr)
        return false;
    std::string text = type;
    // The length check keeps the type and its terminating NUL within B_MIME_TYPE_LENGTH.
    if (text.size() >= B_MIME_TYPE_LENGTH)
        return false;
    size_t slash = text.find('/');
    if (slash == std::string::npos)
        return ValidPart(text);
    // "text/plain" passes; "text/" fails on its empty subtype and "a/b/c" fails because "b/c"
    // contains a slash.
    return ValidPart(text.substr(0, slash)) && ValidPart(text.substr(slash + 1));
}

status_t BMimeType::SetTo(const char* type)
{
    // Cleared first, so a rejected type leaves the object unset rather than holding its previous
    // type.
    Unset();
    if (!IsValid(type))
        return fStatus = B_BAD_VALUE;
    fType = type;
    return fStatus = B_OK;
}

void BMimeType::Unset()
{
    fType.clear();
    fStatus = B_NO_INIT;
}

bool BMimeType::IsSupertypeOnly() const
{
    return fStatus == B_OK && fType.find('/') == std::string::npos;
}

status_t BMimeType::GetSupertype(BMimeType* supertype) const
{
    if (supertype == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (IsSupertypeOnly())
        return B_BAD_VALUE;
    // "text/plain" gives "text".
    return supertype->SetTo(fType.substr(0, fType.find('/')).c_str());
}

std::string BMimeType::RecordPath() const
{
    if (fStatus != B_OK)
        return std::string();
    // Lowercased, so "Text/Plain" and "text/plain" share one record.
    return PlatformDataFolder() + "/mime/" + Lower(fType);
}

bool BMimeType::IsInstalled() const
{
    std::string record = RecordPath();
    return !record.empty() && SystemCalls::Access(record.c_str(), F_OK) == B_OK;
}

status_t BMimeType::Install()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string record = RecordPath();
    if (record.empty())
        return B_ERROR;
    // A supertype's record is only its folder, with no type attribute written.
    if (IsSupertypeOnly())
        return create_directory(record.c_str(), 0755);
    // The supertype's folder, made before the record file can be created in it.
    std::string folder = record.substr(0, record.rfind('/'));
    status_t status = create_directory(folder.c_str(), 0755);
    if (status != B_OK)
        return status;
    FileDescriptor fd;
    // Opened without truncation, so an existing record keeps its attributes.
    status =
        SystemCalls::Open(record.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, &fd, 0644);
    if (status != B_OK)
        return status;
    fd.Close();
    BNode node(record.c_str());
    ssize_t written =
        node.WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, fType.c_str(), fType.size() + 1);
    return written < 0 ? status_t(written) : B_OK;
}

status_t BMimeType::Delete()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    BEntry entry(RecordPath().c_str());
    if (!entry.Exists())
        return B_ENTRY_NOT_FOUND;
    return entry.Remove();
}

status_t BMimeType::_OpenRecordForWriting(BNode* node)
{
    // Installs first, so setters work on a type nobody installed yet.
    if (!IsInstalled()) {
        status_t status = Install();
        if (status != B_OK)
            return status;
    }
    return node->SetTo(RecordPath().c_str());
}

status_t BMimeType::SetPreferredApp(const char* signature, app_verb)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    // A null signature is allowed and means removing the preferred application.
    if (signature != nullptr && !IsValid(signature))
        return B_BAD_VALUE;
    BNode node;
    if (status_t status = _OpenRecordForWriting(&node); status != B_OK)
        return status;
    if (signature == nullptr) {
        status_t status = node.RemoveAttr(kPreferredAppAttribute);
        // Removing an attribute that is absent counts as success.
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    ssize_t written = node.WriteAttr(kPreferredAppAttribute, B_MIME_STRING_TYPE, 0, signature,
                                     strlen(signature) + 1);
    return written < 0 ? status_t(written) : B_OK;
}

status_t BMimeType::GetPreferredApp(char* signature, app_verb) const
{
    if (signature == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    BNode node(RecordPath().c_str());
    if (node.InitCheck() != B_OK)
        return B_ENTRY_NOT_FOUND;
    type_code type = 0;
    std::vector<uint8> data;
    status_t status = node.ReadAttrData(kPreferredAppAttribute, &type, &data);
    if (status != B_OK)
        return status;
    // The length runs to the first NUL, or over all the data when there is none; signature must
    // have room for B_MIME_TYPE_LENGTH bytes.
    size_t length = size_t(std::find(data.begin(), data.end(), uint8(0)) - data.begin());
    if (length >= B_MIME_TYPE_LENGTH)
        return B_BAD_DATA;
    memcpy(signature, data.data(), length);
    signature[length] = '\0';
    return B_OK;
}

status_t BMimeType::SetAppHint(const entry_ref* ref)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    BNode node;
    if (status_t status = _OpenRecordForWriting(&node); status != B_OK)
        return status;
    if (ref == nullptr) {
        status_t status = node.RemoveAttr(kAppHintAttribute);
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    // The hint is stored as the entry's path string and turned back into an entry_ref by
    // GetAppHint.
    std::string path = ref->Path();
    if (path.empty())
        return B_BAD_VALUE;
    ssize_t written =
        node.WriteAttr(kAppHintAttribute, B_STRING_TYPE, 0, path.c_str(), path.size() + 1);
    return written < 0 ? status_t(written) : B_OK;
}

status_t BMimeType::GetAppHint(entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    BNode node(RecordPath().c_str());
    if (node.InitCheck() != B_OK)
        return B_ENTRY_NOT_FOUND;
    std::string path;
    status_t status = node.ReadAttrString(kAppHintAttribute, &path);
    if (status != B_OK)
        return status;
    // The stored path is resolved again at read time.
    BEntry entry(path.c_str());
    if (entry.InitCheck() != B_OK)
        return entry.InitCheck();
    return entry.GetRef(ref);
}
