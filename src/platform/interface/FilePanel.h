// BFilePanel: a chooser window that lists the entries of one folder through its filter
// and node flavours, goes into a folder on double-click and up with "Parent", and on
// "Open" sends its message with the chosen refs ("refs": the highlighted entry, else the
// folder shown) to its target. "Cancel" and the close box hide it. The panel does not
// hide itself after sending unless asked to, so a refused choice can be made again.
// Hidden dot-entries are not listed. The folder's path may be typed (a relative one from
// the folder shown; one that is no folder is said so); "New Folder" makes a folder in
// the one shown and offers its name in the path field to be typed over (Return renames
// it), and says why in an alert when it cannot; the window may be resized and stays above
// (transient for) the window it is shown over. An entry or folder that has gone
// since it was listed is never sent: the panel shows what is there now instead (the
// nearest folder left when the one shown has gone). Main thread.
#pragma once

#include "EntryRef.h"
#include "Message.h"
#include "Messenger.h"

#include <memory>
#include <string>
#include <vector>

class BRefFilter;
class BWindow;
class Fl_Double_Window;
class Fl_Window;

enum file_panel_mode {
    B_OPEN_PANEL,
    B_SAVE_PANEL,
};

enum : uint32 {
    B_FILE_NODE = 0x01,
    B_SYMLINK_NODE = 0x02,
    B_DIRECTORY_NODE = 0x04,
};

class BFilePanel
{
public:
    // Takes the message (null: B_REFS_RECEIVED); the filter is not owned.
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
               const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
               bool allowMultipleSelection = true, BMessage* message = nullptr,
               BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    virtual ~BFilePanel();
    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;

    void Show();
    void Hide();
    bool IsShowing() const;

    void SetTarget(const BMessenger& target) { fTarget = target; }
    void SetMessage(BMessage* message);
    void SetRefFilter(BRefFilter* filter);
    BRefFilter* RefFilter() const { return fFilter; }
    void SetPanelDirectory(const entry_ref* ref);
    void SetPanelDirectory(const char* path);
    void GetPanelDirectory(entry_ref* ref) const;
    // The folder shown.
    const std::string& PanelPath() const { return fFolder; }
    void Refresh();

    // The refs of the last choice.
    void Rewind() { fCursor = 0; }
    status_t GetNextSelectedRef(entry_ref* ref);

    // The names listed now, in order.
    std::vector<std::string> Entries() const;
    // Highlights the listed entry of that name; false when it is not listed.
    bool SelectEntry(const char* name);
    // Does what the "Open" button does.
    void Open();
    // Goes into the highlighted folder.
    void EnterSelected();
    void GoToParent();
    // Makes a folder "New Folder" (or "New Folder 2"...) in the folder shown and
    // highlights it; the reason when it could not be made.
    status_t CreateFolder();
    // Opens centred over that window (null: where the window manager puts it).
    void ShowOver(BWindow* window);

    Fl_Double_Window* Window() const;

protected:
    // Sends the choice; subclasses may add fields first.
    virtual void SendMessage(const BMessenger* target, BMessage* message);

private:
    struct Widgets;

    // Lists the folder shown again, or its nearest ancestor left when it has gone.
    void ShowWhatIsThere();
    // Goes to the folder typed into the path field (relative to the folder shown).
    void GoToTyped(const char* text);
    // The "New Folder" button: makes the folder, or tells the user why it could not.
    void CreateFolderOrSayWhy();

    std::unique_ptr<Widgets> fWidgets;
    BMessenger fTarget;
    std::unique_ptr<BMessage> fMessage;
    BRefFilter* fFilter;
    uint32 fFlavors;
    bool fHideWhenDone;
    std::string fFolder;
    std::vector<std::string> fNames;
    std::vector<entry_ref> fChosen;
    size_t fCursor = 0;
    Fl_Window* fOver = nullptr;
    // The folder "New Folder" just made, whose name the path field offers to change.
    std::string fMadeFolder;
};
