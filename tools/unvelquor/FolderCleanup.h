// FolderCleanup: the deinstaller's last steps on folders: what in the installation folder is
// surely the installation's own when its records are incomplete, the installation folder
// with the deinstaller's own files, and the folders the installation made. Failures are
// reported on standard error and appended to the list given. One thread.
#pragma once

#include <string>
#include <vector>

class FolderCleanup
{
public:
    // True for an absolute path without "." or ".." components.
    static bool IsAcceptablePath(const std::string& path);
    // Removes what in installFolder carries both the tag and the installation id.
    static void RemoveOwn(const std::string& installFolder, const std::string& tag,
                          const std::string& installationId);
    // Removes the journal, the log, the script copies, an empty "Saved Files" and the
    // running deinstaller from installFolder, then the folder when nothing else is left.
    // After earlier failures (failures not empty) everything stays, to try again.
    static void RemoveInstallFolder(const std::string& installFolder,
                                    std::vector<std::string>* failures);
    // Removes the folders the installation made that are empty, deepest first.
    static void RemoveCreated(const std::vector<std::string>& folders);

private:
    // The deinstaller's own entries in installFolder, to go before the folder.
    static std::vector<std::string> _OwnLeaves(const std::string& installFolder);
    static void _Fail(const std::string& message, std::vector<std::string>* failures);
};
