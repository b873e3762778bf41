// The library search variable LIBRARY_PATH. Its first folder is always the
// application-relative "%A/lib", which library searches skip; the folders after it are
// the places the dynamic loader looks, so that a library check finds what the loader
// would find. Call SeedLibraryPath once at start-up, before other threads run.
#pragma once

#include <string>
#include <vector>

// The folders the dynamic loader searches on a system root: those named by
// "<root>/etc/ld.so.conf" and the files it includes, in order, then /lib, /usr/lib,
// /lib/x86_64-linux-gnu and /usr/lib/x86_64-linux-gnu, each under the root and listed
// once. Unreadable or missing configuration files add nothing.
std::vector<std::string> LoaderSearchFoldersUnder(const std::string& root);

// The folders of the system root (VELQUOR_SYSTEM_ROOT), then, when that root is not "/",
// those of the running system: the product is loaded by this machine's loader, whatever
// root the installation writes into.
std::vector<std::string> LoaderSearchFolders();

// "%A/lib" followed by the loader's folders, joined by ':'.
std::string DefaultLibraryPath();

// Sets LIBRARY_PATH to DefaultLibraryPath when it is not set. A value already set keeps
// its folders, gains "%A/lib" in front when it lacks it and the loader's folders after
// it; true when the variable was changed.
bool SeedLibraryPath();
