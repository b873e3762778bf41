// What is installed of the installer's product: found through the deinstallers'
// records in the installation folder under a destination, and checked against those
// records. Reads only; any thread.
#pragma once

#include "LibJsonObject.h"
#include "Message.h"

#include <string>
#include <vector>

class InstallationStatus
{
public:
    // How the installed entries were checked.
    enum Check { kPresence, kSizesAndTimes, kDigests };

    // Looks for this product (the configuration's name and company, any version) in the
    // installation folder under destination (an absolute folder); with no destination,
    // under the usual ones (the package's default folder, then the home folder).
    InstallationStatus(const BMessage& config, const std::string& destination);

    bool Installed() const { return fInstalled; }
    // Installed, and every recorded entry is still there as the installation left it.
    bool Intact() const { return fInstalled && fProblems.empty(); }
    // Installed with this configuration's version, intact: an installation would change
    // nothing.
    bool Current() const;
    const std::string& InstalledVersion() const { return fVersion; }
    const std::string& InstallationFolder() const { return fFolder; }
    const std::string& DeinstallerPath() const { return fDeinstaller; }
    // What differs from the records, one line each ("missing PATH", "changed PATH").

    // The status object of "--status" (docs/json.md).
    LibJsonObject Json() const;

    // The installation folder the configuration makes under destination.
    static std::string FolderUnder(const BMessage& config, const std::string& destination);

private:
    bool Look(const std::string& destination);
    void CheckEntries(const BMessage& records);
    // A recorded path inside the folder the installation was made in, inside the folder
    // it stands in now.
    std::string Here(const std::string& recorded) const;

    const BMessage& fConfig;
    bool fInstalled = false;
    std::string fFolder;
    std::string fMovedFrom;
    std::string fDeinstaller;
    std::string fVersion;
    std::string fInstallationId;
    int64 fInstallTime = 0;
    bool fFinished = false;
    Check fCheck = kPresence;
    size_t fEntries = 0;
    std::vector<std::string> fProblems;
};
