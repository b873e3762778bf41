// The controlling terminal, for what must be typed by a person (a password) rather than
// read from standard input. Any thread, one prompt at a time.
#pragma once

#include "SupportDefs.h"

#include <string>

// Shows prompt on the terminal and reads one line without echoing it, the line break
// removed. B_ENTRY_NOT_FOUND when the process has no terminal, B_IO_ERROR when the
// line cannot be read.
status_t ReadSecretLine(const char* prompt, std::string* line);
