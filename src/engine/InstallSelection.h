// What the installer window and the unattended front end share: the install types of
// an item, the marking of a selection into the configuration, and the destination an
// installation starts with. Called before the worker starts, on the caller's thread.
#pragma once

#include "EntryRef.h"
#include "Message.h"

#include <string>
#include <vector>

class BPath;
class BVolume;

// The install types an install_file entry belongs to, in order: "Standard" when it has
// install_meta, and "Minimum" too when that meta's optional is exactly "False".
std::vector<std::string> InstallTypesOf(const BMessage& item);

// The install_file entries of the configuration, in package order.
std::vector<BMessage> InstallItemsOf(const BMessage& config);

// Writes install_to_system into every install_file entry: true exactly for the entries
// whose index is selected.
void MarkSelection(BMessage* engine, const std::vector<bool>& selected);

// The destination a new installation starts with: the standard folder named by
// opt_default_folder when the name is a known one (whether or not the folder exists yet),
// else the boot volume's home folder.
entry_ref InitialDestination(const BMessage& config);
// The path of the standard folder named by opt_default_folder; false when there is none.
bool DefaultStandardFolder(const BMessage& config, BPath* folder);

// The volume that holds the folder at path itself (a mount point's own volume), or its
// nearest existing parent's when the folder does not exist yet.
BVolume FolderVolume(const std::string& path);

// The first install item whose file_name ends in leaf, copied to item (may be null); its
// index, or -1 when there is none.
int32 FindInstallItem(const BMessage& config, const char* leaf, BMessage* item);

// A ref naming the folder at path (made absolute); false when the path is empty.
bool RefForPath(const char* path, entry_ref* ref);
