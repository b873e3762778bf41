// BMimeType: a MIME type and its record in the user's MIME database, kept as BeOS kept
// it: one file per type under the platform's data folder, "mime/<supertype>/<subtype>"
// (lower case), with the attributes "META:TYPE" (the type) and "META:PREF_APP" (the
// preferred application's signature) as MIME strings, and "META:PPATH" (the path of the
// application that owns a signature) as a string. Not thread-safe per object; records
// may be read and written from any thread or process.
#pragma once

class BNode;

#include "EntryRef.h"
#include "SupportDefs.h"

#include <string>

enum app_verb { B_OPEN = 0 };

class BMimeType
{
public:
    BMimeType() = default;
    explicit BMimeType(const char* type);

    status_t SetTo(const char* type);
    void Unset();
    status_t InitCheck() const { return fStatus; }

    const char* Type() const { return fStatus == B_OK ? fType.c_str() : nullptr; }
    bool IsValid() const { return fStatus == B_OK; }
    bool IsSupertypeOnly() const;
    status_t GetSupertype(BMimeType* supertype) const;

    // The database record.
    bool IsInstalled() const;
    status_t Install();
    status_t Delete();
    status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);
    // signature holds B_MIME_TYPE_LENGTH bytes; B_ENTRY_NOT_FOUND when none is set.
    status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
    // For an application signature: where the application lives.
    status_t SetAppHint(const entry_ref* ref);
    status_t GetAppHint(entry_ref* ref) const;

    // The record's path (the file need not exist).
    std::string RecordPath() const;

    // A type is "super" or "super/sub" of printable ASCII without spaces or the
    // characters ()<>@,;:\"/[]?= (apart from the one slash), shorter than
    // B_MIME_TYPE_LENGTH, and neither part "." or "..".
    static bool IsValid(const char* type);

private:
    // Installs the type's record when missing and opens it.
    status_t _OpenRecordForWriting(BNode* node);
    std::string fType; // as given
    status_t fStatus = B_NO_INIT;
};
