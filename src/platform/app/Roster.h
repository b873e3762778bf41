// BRoster: finding and starting applications. Stateless apart from the process-wide
// be_roster; any thread.
#pragma once

#include "EntryRef.h"
#include "SupportDefs.h"

class BMessage;

typedef int32 team_id;

class BRoster
{
public:
    // The application with signature: the MIME database record of the signature when it
    // names an existing executable (its app hint), else an executable in the
    // applications folders (searched a few levels deep) or on PATH whose "BEOS:APP_SIG"
    // attribute equals the signature (case-insensitively).
    // B_LAUNCH_FAILED_APP_NOT_FOUND when there is none; B_BAD_VALUE for a bad signature.
    status_t FindApp(const char* signature, entry_ref* app) const;

    // Starts an executable file detached (in a new session, not waited for); any other
    // entry is opened with the desktop's handler. initialMessage is not delivered (Linux
    // programs take none); team is set to -1. B_ENTRY_NOT_FOUND when the entry is
    // missing, B_LAUNCH_FAILED when it cannot be started.
    status_t Launch(const entry_ref* ref, const BMessage* initialMessage = nullptr,
                    team_id* team = nullptr) const;
};

extern const BRoster* be_roster;
