// RunLinks: links of placed items. A symbolic link in most folders; in an applications
// folder, a desktop entry that menus show, with the item's icons exported into the icon
// theme. Every link is journalled before it is placed and tagged for the deinstaller when
// its item is removable. Worker thread.
#pragma once

#include "Message.h"

#include <string>
#include <vector>

class RunConflicts;
class RunDeinstaller;
class RunDestination;
class RunJournal;
class RunOutput;
struct RunState;

// What the item loop hands over to place an item's link.
struct LinkRequest {
    const BMessage& item;
    const BMessage& meta;
    // Where the item was placed, and its name.
    const std::string& placed;
    const char* leaf;
    // Whether the item is removable, and so its link.
    bool deinstallable;
};

class RunLinks
{
public:
    RunLinks(const BMessage& config, RunOutput& output, RunState& state, RunJournal& journal,
             RunConflicts& conflicts, RunDestination& destination, RunDeinstaller& deinstaller)
        : fConfig(config), fOutput(output), fState(state), fJournal(journal), fConflicts(conflicts),
          fDestination(destination), fDeinstaller(deinstaller)
    {
    }

    // Places the item's link as its "link" keyword asks (a desktop entry in an
    // applications folder, a symbolic link elsewhere), logs it and tags it.
    void Place(const LinkRequest& request);
    // Fills the installation folder into a desktop entry the package provides as the item
    // placed at placed (nothing for other items).
    static void FillDesktopEntry(const std::string& placed, const std::string& installFolder);
    // The icon files a desktop entry for the item (leaf) in the applications folder would
    // bring, as far as the package knows them (the placed program's own icons are read
    // only once it is placed, from placed).
    static std::vector<std::string> IconPaths(const BMessage& config, const BMessage& item,
                                              const char* leaf, const std::string& applications,
                                              const std::string& placed);
    // Whether folder is one of the XDG applications folders (the user's, the system's or
    // the local system's), where links are written as desktop entries.
    static bool IsApplicationsFolder(const std::string& folder);

private:
    // Makes the desktop entry aside, settles a conflict in folder and moves it there;
    // linkPath is where it went. False when it was not placed (a failure noted, or the
    // user kept what was there).
    bool PlaceDesktopEntry(const LinkRequest& request, const std::string& folder,
                           std::string* linkPath);
    // Places a symbolic link to the item at linkPath, the conflict settled first.
    bool PlaceSymLink(const LinkRequest& request, const std::string& folder,
                      const std::string& linkPath, bool userSelected);
    // Writes into folder the desktop entry for the placed item (named after leaf, with
    // ".desktop"; a packaged entry as it is). False when the entry could not be made.
    bool MakeDesktopEntry(const LinkRequest& request, const std::string& folder);
    // Exports the item's icons as PNG into the hicolor theme beside the applications
    // folder, adding the files written to icons.
    void ExportIcons(const LinkRequest& request, const std::string& applications,
                     std::vector<std::string>* icons);
    // The scalable icon the package gave, exported beside the others.
    void ExportPicture(const LinkRequest& request, const std::string& theme,
                       const std::string& iconName, std::vector<std::string>* icons);
    // Notes a link that could not be placed in folder.
    void NoteLinkFailure(const LinkRequest& request, const std::string& folder);

    const BMessage& fConfig;
    RunOutput& fOutput;
    RunState& fState;
    RunJournal& fJournal;
    RunConflicts& fConflicts;
    RunDestination& fDestination;
    RunDeinstaller& fDeinstaller;
};
