// Host errno values in the kits' status codes. Any thread.
#pragma once

#include "SupportDefs.h"

// Maps a host errno value to a status code (B_ERROR when there is no match). The only
// place errno numbers are read as errors.
status_t StatusFromErrno(int error);
