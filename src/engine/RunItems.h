// RunItems: the item loop. Every selected item is unpacked into the installation folder
// under a working name, given its dates and the run's id, placed where its destination
// says, tagged for the deinstaller and linked; the configuration then names each item's
// final place. Worker thread.
#pragma once

#include "Message.h"
#include "Sha256.h"

#include <string>
#include <utility>
#include <vector>

class RunConflicts;
class RunDeinstaller;
class RunDestination;
class RunJournal;
class RunLinks;
class RunOutput;
class RunPackageCheck;
class RunRequirements;
class StatusLine;
struct RunState;

class RunItems
{
public:
    // The run's other collaborators the item loop works with.
    struct Helpers {
        RunJournal& journal;
        RunConflicts& conflicts;
        RunDestination& destination;
        RunPackageCheck& package;
        const RunRequirements& requirements;
        RunDeinstaller& deinstaller;
        RunLinks& links;
        StatusLine& status;
    };
    RunItems(BMessage& config, RunOutput& output, RunState& state, const Helpers& helpers)
        : fConfig(config), fOutput(output), fState(state), fHelpers(helpers)
    {
    }

    // Installs every selected item, then stores each one's final place in the
    // configuration.
    void InstallAll();

private:
    // The item loop's steps for the selected item at index of instructions.
    void InstallItem(BMessage* instructions, int32 index, BMessage* item);
    // Unpacks the item under a working name and gives it its name at placed; false when
    // nothing arrived.
    bool Unpack(int32 index, const BMessage& meta, const char* leaf, const std::string& placed);
    // Notes an item that did not arrive, naming a full volume when that is why.
    void NoteNotArrived(BMessage* instructions, int32 index, BMessage* item,
                        const std::string& fileName);
    // Unpacks the item's archive to placed; false when nothing arrived. With tags, every
    // entry gets them (and its file type) while it is written, and fItemMade lists them.
    bool ExtractItem(int32 index, const char* leaf, const std::string& placed,
                     const std::vector<std::pair<std::string, std::string>>* tags = nullptr);
    // Fills in and marks an unpacked item, then gives it its name; false when it cannot.
    bool TakeUnpacked(const std::string& unpacked, const std::string& placed);
    // Gives the entry at placed the item's recorded dates.
    void StampDates(const BMessage& item, const std::string& placed);
    // Moves the item from the installation folder to its destination, updating placed;
    // false when it could not be placed there (a failure noted). An item the user keeps
    // out of its destination stays where it is, which is no failure.
    bool PlaceItem(const BMessage& meta, const char* leaf, std::string* placed);
    // Writes the item's run priority on the placed entry, which the start-up section
    // orders its items by.
    void GiveRunPriority(const BMessage& item, const std::string& placed, const char* leaf);
    // Tags the placed item for the deinstaller when it is removable; whether it is.
    bool TagItem(const BMessage& meta, const std::string& placed);
    // Marks the item at index of instructions as not placed in this run (never offered
    // for launch).
    void MarkUnplaced(BMessage* instructions, int32 index, BMessage* item);

    BMessage& fConfig;
    RunOutput& fOutput;
    RunState& fState;
    Helpers fHelpers;
    // The files' digests of the item being unpacked, by path below it, sorted.
    std::vector<std::pair<std::string, Sha256::Digest>> fItemFileDigests;
    // The item's entries, tagged while they were unpacked, by their path below it ("" for
    // the item itself); empty when the item is tagged by a walk after placing.
    std::vector<std::string> fItemMade;
    bool fItemTaggedAtUnpack = false;
    // Whether an item could not be unpacked for want of room (the later ones are skipped).
    bool fVolumeFull = false;
};
