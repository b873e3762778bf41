/*
 * Reads and writes a node's file type and preferred application as MIME-string attributes of the
 * BNode given to SetTo. Both getters share ReadMimeString, and both setters share WriteMimeString,
 * with the verb argument ignored. Until SetTo succeeds, every call answers B_NO_INIT, except a
 * read with a null buffer, which answers B_BAD_VALUE.
 */
#include "NodeInfo.h"

#include "MimeType.h"
#include "TypeConstants.h"

#include <algorithm>
#include <cstring>
#include <vector>

BNodeInfo::BNodeInfo(BNode* node)
{
    SetTo(node);
}

status_t BNodeInfo::SetTo(BNode* node)
{
    // Cleared first so that a failed SetTo keeps no node from an earlier one.
    fNode = nullptr;
    if (node == nullptr || node->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    fNode = node;
    return fStatus = B_OK;
}

status_t BNodeInfo::ReadMimeString(const char* attribute, char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    type_code type = 0;
    std::vector<uint8> data;
    status_t status = fNode->ReadAttrData(attribute, &type, &data);
    if (status != B_OK)
        return status;
    if (type != B_MIME_STRING_TYPE && type != B_STRING_TYPE)
        return B_BAD_TYPE;
    // The length runs up to the first NUL, or over all the data when there is none: "text/plain\0"
    // gives 10.
    size_t length = size_t(std::find(data.begin(), data.end(), uint8(0)) - data.begin());
    // The check uses >= so that the terminator still fits in a B_MIME_TYPE_LENGTH buffer.
    if (length >= B_MIME_TYPE_LENGTH)
        return B_BAD_DATA;
    memcpy(buffer, data.data(), length);
    buffer[length] = '\0';
    return B_OK;
}

status_t BNodeInfo::WriteMimeString(const char* attribute, const char* value)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (value == nullptr) {
        status_t status = fNode->RemoveAttr(attribute);
        // Removing a type the node never had counts as success.
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    if (!BMimeType::IsValid(value))
        return B_BAD_VALUE;
    // strlen + 1 also stores the terminator.
    ssize_t written = fNode->WriteAttr(attribute, B_MIME_STRING_TYPE, 0, value, strlen(value) + 1);
    return written < 0 ? status_t(written) : B_OK;
}

status_t BNodeInfo::GetType(char* type) const
{
    return ReadMimeString(kTypeAttribute, type);
}

status_t BNodeInfo::SetType(const char* type)
{
    return WriteMimeString(kTypeAttribute, type);
}

status_t BNodeInfo::GetPreferredApp(char* signature, app_verb) const
{
    return ReadMimeString(kPreferredAppAttribute, signature);
}

status_t BNodeInfo::SetPreferredApp(const char* signature, app_verb)
{
    return WriteMimeString(kPreferredAppAttribute, signature);
}
