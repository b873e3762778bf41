// What the installer window and the unattended front end share: the install types of
// an item, the marking of a selection into the configuration, and the destination an
// installation starts with. Called before the worker starts, on the caller's thread.
#pragma once

#include "EntryRef.h"
#include "Message.h"

#include <string>
#include <vector>

class BPath;
class InstallConfig;

// The install types an install_file entry belongs to, in order: "Standard" when it has
// install_meta, and "Minimum" too when that meta's optional is exactly "False".
std::vector<std::string> InstallTypesOf(const BMessage& item);

// The install_file entries of the configuration, in package order.
std::vector<BMessage> InstallItemsOf(const BMessage& config);

// Writes install_to_system into every install_file entry: true exactly for the entries
// whose index is selected.
void MarkSelection(InstallConfig* engine, const std::vector<bool>& selected);

// The destination a new installation starts with: the standard folder named by
// opt_default_folder when the name is a known one (whether or not the folder exists yet),
// else the boot volume's home folder.
entry_ref InitialDestination(const BMessage& config);
// The path of the standard folder named by opt_default_folder; false when there is none.
bool DefaultStandardFolder(const BMessage& config, BPath* folder);

// A ref naming the folder at path (made absolute); false when the path is empty.
bool RefForPath(const char* path, entry_ref* ref);
