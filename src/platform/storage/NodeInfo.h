// BNodeInfo: the file type ("BEOS:TYPE") and preferred application ("BEOS:PREF_APP") of
// a node, both kept as MIME-string attributes including their terminator. The node is
// not owned and must outlive the info. Not thread-safe.
#pragma once

#include "MimeType.h"
#include "Node.h"

class BNodeInfo
{
public:
    BNodeInfo() = default;
    explicit BNodeInfo(BNode* node);
    virtual ~BNodeInfo() = default;

    status_t SetTo(BNode* node);
    status_t InitCheck() const { return fStatus; }

    // type holds B_MIME_TYPE_LENGTH bytes; B_ENTRY_NOT_FOUND when the node has none.
    status_t GetType(char* type) const;
    // A valid MIME type, or null to remove the type.
    status_t SetType(const char* type);
    status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
    status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

    static constexpr const char* kTypeAttribute = "BEOS:TYPE";
    static constexpr const char* kPreferredAppAttribute = "BEOS:PREF_APP";

protected:
    // Reads a MIME-string attribute into buffer (B_MIME_TYPE_LENGTH bytes).
    status_t ReadMimeString(const char* attribute, char* buffer) const;
    status_t WriteMimeString(const char* attribute, const char* value);
    BNode* fNode = nullptr;
    status_t fStatus = B_NO_INIT;
};
