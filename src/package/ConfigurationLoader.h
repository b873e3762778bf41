// Loading the installer configuration from an executable's resources, the same way for
// the window and for the unattended mode. Any thread; the caller owns the message.
#pragma once

#include "SupportDefs.h"

#include <string>

class BMessage;

// The alert text shown when the configuration cannot be loaded.
constexpr const char* kConfigurationErrorText =
    "Error obtaining configuration in installer. The installer was improperly built.";

// The text to show when the configuration of the executable at executablePath (null: the
// running program) cannot be loaded: for a file cut off before its end (an interrupted
// download) that it is incomplete, with its size and the size it needs; otherwise
// kConfigurationErrorText.
std::string ConfigurationErrorText(const char* executablePath = nullptr);

// Empties into and unflattens the configuration resource ('CSTR' 2002) of the executable
// at executablePath (null: the running program) into it, read-only. On standard error
// "Does not have resource 2002" when the resource (or the file) is missing, "Unable to
// read resource 2002" when it yields no data. B_OK only when the message was unflattened;
// otherwise B_ENTRY_NOT_FOUND, B_IO_ERROR or the unflattening's error (into may then hold
// nothing useful and should be emptied by the caller).
status_t LoadConfiguration(BMessage* into, const char* executablePath = nullptr);

// LoadConfiguration for an installer: a configuration whose install items cannot be read
// (HasReadableItems) is refused with B_BAD_DATA, since installing nothing and reporting
// success would be a lie.
status_t LoadInstallerConfiguration(BMessage* into, const char* executablePath = nullptr);

// Whether the configuration holds install_instructions with at least one install_file, each
// a message with a file_name string and, when it has an install_meta, a message there.
bool HasReadableItems(const BMessage& configuration);
