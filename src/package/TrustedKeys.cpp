/*
 * Collects trusted public keys into one ordered vector that Contains searches linearly. The
 * command-line list comes first and is kept in a process-wide static; the .pub files of the two
 * search folders follow it.
 */
#include "TrustedKeys.h"

#include "Directory.h"
#include "Entry.h"
#include "FolderRoots.h"

#include <algorithm>

namespace
{

std::vector<std::string>& NamedFiles()
{
    // Function-local static, created on first use and shared by every TrustedKeys in the process.
    static std::vector<std::string> files;
    return files;
}

} // namespace

void TrustedKeys::SetNamedFiles(const std::vector<std::string>& files)
{
    NamedFiles() = files;
}

status_t TrustedKeys::LoadConfigured(std::string* problem, std::vector<std::string>* warnings)
{
    return Load(NamedFiles(), problem, warnings);
}

std::vector<std::string> TrustedKeys::Folders()
{
    std::string config = EnvironmentFolder("XDG_CONFIG_HOME");
    if (config.empty())
        config = JoinFolder(HomeFolder(), ".config");
    return {JoinFolder(config, "velquor/trusted-keys"),
            JoinFolder(SystemRoot(), "etc/velquor/trusted-keys")};
}

status_t TrustedKeys::Load(const std::vector<std::string>& files, std::string* problem,
                           std::vector<std::string>* warnings)
{
    // Because the vector starts empty, a Load that fails keeps only the named keys read before the
    // bad one.
    fKeys.clear();
    for (const std::string& file : files) {
        PublicKey key;
        std::string why;
        if (PublicKey::ReadFile(file, &key, &why) != B_OK) {
            *problem = file + ": " + why;
            return B_BAD_VALUE;
        }
        fKeys.push_back(key);
    }
    for (const std::string& folder : Folders()) {
        // A folder that does not exist or cannot be opened is passed over without a warning.
        BDirectory directory(folder.c_str());
        if (directory.InitCheck() != B_OK)
            continue;
        std::vector<std::string> names;
        BEntry entry;
        // Links are followed, so a link to a regular file counts as a file.
        while (directory.GetNextEntry(&entry, true) == B_OK) {
            char name[B_FILE_NAME_LENGTH];
            if (entry.IsFile() && entry.GetName(name) == B_OK) {
                const std::string leaf = name;
                // The name must be longer than ".pub" itself: "a.pub" passes and ".pub" does not.
                if (leaf.size() > 4 && leaf.compare(leaf.size() - 4, 4, ".pub") == 0)
                    names.push_back(leaf);
            }
        }
        // Sorted so the keys load in the same order, whatever order the directory lists them in.
        std::sort(names.begin(), names.end());
        for (const std::string& leaf : names) {
            const std::string path = JoinFolder(folder, leaf);
            PublicKey key;
            std::string why;
            if (PublicKey::ReadFile(path, &key, &why) == B_OK)
                fKeys.push_back(key);
            else if (warnings != nullptr)
                warnings->push_back(path + ": " + why + " (skipped)");
        }
    }
    return B_OK;
}

bool TrustedKeys::Contains(const PublicKey& key) const
{
    return std::find(fKeys.begin(), fKeys.end(), key) != fKeys.end();
}
