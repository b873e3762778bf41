/*
 * Runs the destination checks the installer window makes before it installs, each returning
 * whether to go on. ConfirmDestinationFolder asks the engine whether the package's folder already
 * exists and, if it does, shows an alert. DestinationFound checks the engine's destination path
 * against the disk and against the package's default folder, and shows an error alert when neither
 * check passes.
 */
#include "DestinationChecks.h"

#include "Alert.h"
#include "Configuration.h"
#include "Entry.h"
#include "InstallSelection.h"
#include "InstallerEngine.h"
#include "LibAlert.h"
#include "Path.h"

bool ConfirmDestinationFolder(InstallerEngine& engine, bool ask)
{
    // There is nothing to replace, so the run may go on without asking.
    if (!engine.DoesDestinationExist())
        return true;
    std::string text = "The folder '" + engine.GetString(config::kOptCreatedFolder) +
                       "' already exists in the destination folder.";
    int32 answer = 0;
    if (ask) {
        text += "\nDo you wish to replace?";
        BAlert alert("", text.c_str(), "Cancel", "Replace", nullptr, B_WIDTH_AS_USUAL,
                     B_INFO_ALERT);
        answer = alert.Go();
    } else {
        BAlert alert("", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
        answer = alert.Go();
    }
    // Go returns the index of the pressed button: with ask, Cancel is 0 and Replace is 1, so only
    // Replace gives true. Without ask, the single OK button is 0, so the answer is always false.
    return answer > 0;
}

bool DestinationFound(InstallerEngine& engine, const std::string& shown)
{
    std::string path = engine.DestinationPath();
    // An existing directory at the path passes straight away.
    if (!path.empty() && BEntry(path.c_str()).IsDirectory())
        return true;
    // The package's default folder is made by the installation when it starts.
    BPath standard;
    // Only a path absent from disk is compared with the default folder; a path that exists but is
    // not a directory fails.
    if (!path.empty() && !BEntry(path.c_str()).Exists() &&
        DefaultStandardFolder(engine, &standard) && path == standard.Path())
        return true;
    // Named, so that the user knows which folder to look for or to choose instead.
    std::string named = !path.empty() ? path : shown;
    LibError("The installation folder '%s' cannot be found. Choose another folder.", named.c_str());
    return false;
}
