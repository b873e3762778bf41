// RunDeinstaller: what the installation leaves for its removal. The deinstaller is placed
// in the installation folder at the start of a run and given its records at the end:
// every entry tagged "InstallBy" (with its digest, size and time as placed), every saved
// entry with its original place, the folders the run made. Worker thread.
#pragma once

#include "Message.h"
#include "Sha256.h"

#include <string>
#include <utility>
#include <vector>

class RunOutput;
class RunPackageCheck;
struct RunState;

class RunDeinstaller
{
public:
    RunDeinstaller(const BMessage& config, RunOutput& output, RunState& state,
                   RunPackageCheck& package)
        : fConfig(config), fOutput(output), fState(state), fPackage(package)
    {
    }

    // The deinstall tag of a configuration.
    static std::string TagOf(const BMessage& config);
    // The run's step: places the deinstaller in the run's installation folder.
    void Create();
    // Places and configures the deinstaller inside the installation folder, taking its
    // archive from the installer at installerPath (null: the running program). Starts the
    // run's deinstaller records afresh. A package built without one (no deinstaller size
    // recorded, no archive) places none and notes no failure.
    void Make(const char* installFolder, const char* installerPath = nullptr);
    // Rewrites the deinstaller's configuration with the run's records: every tagged entry,
    // every saved entry with its original place, the installation folder and the tag.
    // Nothing when no deinstaller was placed in this run.
    void Finish();
    // Writes the tag on the entry at path (a link as itself), and on everything inside a
    // folder, recording each entry for the deinstaller.
    void AddTag(const char* path, const char* tag);
    // Records the entries tagged while they were unpacked (their paths below placed, ""
    // for the item itself) for the deinstaller as they are; made is emptied.
    void AddTagged(const std::string& placed, std::vector<std::string>* made);
    // Records a saved entry and the place it came from.
    void NoteSaved(const std::string& saved, const std::string& original);
    // Records an entry placed that the package marked not removable.
    void NoteNotRemovable(const std::string& path) { fNotRemovable.push_back(path); }
    // The item being placed: its path and its files' digests by path below it (as hashed
    // while unpacked), which AddTag records; empty root: none known.
    void SetItemDigests(const std::string& root,
                        std::vector<std::pair<std::string, Sha256::Digest>> digests);
    // The package carries no deinstaller, so none was placed (not a failure).
    bool WithoutDeinstaller() const { return fWithoutDeinstaller; }
    void Reset();

private:
    // The SHA-256 of a tagged file as its archive unpacked it, when known.
    struct TaggedDigest {
        Sha256::Digest digest{};
        bool known = false;
    };
    // The digest the item being placed brought for the file at path, if any.
    TaggedDigest ItemFileDigest(const std::string& path) const;
    // Adds a record of every tagged path, once, to message.
    void AddInstalledRecords(BMessage* message);

    const BMessage& fConfig;
    RunOutput& fOutput;
    RunState& fState;
    RunPackageCheck& fPackage;
    // Entries tagged during the run, and beside them (same index) their digests.
    std::vector<std::string> fTagged;
    std::vector<TaggedDigest> fTaggedDigests;
    // The item being placed: its path and its files' digests by path below it, sorted.
    std::string fItemRoot;
    std::vector<std::pair<std::string, Sha256::Digest>> fItemFileDigests;
    // Saved entries with the place they came from.
    std::vector<std::pair<std::string, std::string>> fSaved;
    // Entries placed that the package marked not removable.
    std::vector<std::string> fNotRemovable;
    std::string fDeinstallerPath;
    bool fWithoutDeinstaller = false;
};
