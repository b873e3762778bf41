// The creation and modification dates of an entry, for the replace dialog. Stateless;
// any thread.
#pragma once

#include "LibDateTime.h"

// The entry's creation date and time (a final link is not followed): local time when
// local is set, UTC otherwise. For an entry that cannot be read, one line
// "LibCreationDate: Unable to set entry <path>" goes to standard error and the answer is
// 1 January 1970, 0:00:00.
LibDateTime LibCreationDate(const char* path, bool local);
// As LibCreationDate, for the last modification ("LibLastModifiedDate: ...").
LibDateTime LibLastModifiedDate(const char* path, bool local);
