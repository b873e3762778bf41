// Facts about an entry of the file system for the replace dialog, the requirements
// check and the installation log: its size, kind and version, and byte counts as text.
// Stateless; any thread. Unreadable entries give neutral answers (0 bytes, no version,
// "Unknown") and never stop the caller.
#pragma once

#include "EntryRef.h"
#include "LibString.h"

// The entry's data size, plus the sizes of its attributes when attributes is set, plus
// (for a folder) the sizes of everything inside it at any depth; links are counted as
// themselves, never followed. 0 for an entry that cannot be opened.
long LibEntrySize(const char* path, bool attributes);

// "<major>.<middle>.<minor>" of the application's version record, followed by " Dev",
// " Alpha", " Beta", " Gamma" or " Gold" for those varieties (nothing for a final
// version); path null asks about the running program itself. Empty when the file has
// no version record.
LibString LibGetAppVersion(const char* path);

// Fills buffer (at least B_MIME_TYPE_LENGTH bytes) with the entry's stored file type,
// empty when it has none. With description, the buffer instead holds the entry's kind:
// "Folder", "Application", "Symbolic Link" or "Unknown"; a folder or an executable
// without a stored type is recognised by what it is. False when no type was stored.
bool LibGetMimeType(const entry_ref& ref, char* buffer, bool description);

// Sets out to the byte count as "<value> <unit>" with decimals digits after the point
// (0 to 20): bytes up to 1024, "KB" up to 1048576, "MB" beyond; for example "512.0
// bytes", "1.5 KB", "5.0 MB".
void LibConvertBytes(const long& bytes, LibString& out, int decimals);
