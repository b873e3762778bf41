/*
 * Builds and drives a toolkit chooser window over the folder path held in fFolder. Navigation by
 * typing, double-click, Parent or SetPanelDirectory lands in Refresh, which rebuilds fNames (the
 * sorted names shown) and the browser from the disk; the browser's 1-based line N is fNames[N-1].
 * Open turns the highlighted line, or the folder itself when none is highlighted, into a ref kept
 * in fChosen and sent to fTarget. fMadeFolder ties New Folder to the path field so that the next
 * Return can rename the folder just made; any list callback drops that offer.
 */
#include "FilePanel.h"

#include "Alert.h"
#include "AppDefs.h"
#include "Directory.h"
#include "Entry.h"
#include "Environment.h"
#include "Font.h"
#include "GuiScale.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "RefFilter.h"
#include "Window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include <algorithm>

namespace
{
// Types handed to the filter for folders, including links to folders, and for other links; only
// plain files have their type read from node info.
constexpr const char* kDirectoryType = "application/x-vnd.Be-directory";
constexpr const char* kSymlinkType = "application/x-vnd.Be-symlink";

// The entry_ref of an entry named by path, links not followed; false when it cannot be had.
bool RefOf(const char* path, entry_ref& ref)
{
    BEntry entry(path, false);
    entry_ref result;
    if (entry.InitCheck() != B_OK || entry.GetRef(&result) != B_OK)
        return false;
    // The ref is written only on success; on failure the caller's ref keeps whatever it held.
    ref = std::move(result);
    return true;
}
} // namespace

// The window owns the field, the list and the buttons as children, so deleting the window frees
// them all.
struct BFilePanel::Widgets {
    Fl_Double_Window* window = nullptr;
    Fl_Input* path = nullptr;
    Fl_Hold_Browser* list = nullptr;

    // Builds the chooser's window for the panel: the path field, the list and the row of
    // buttons.
    void Build(BFilePanel* panel);
    void AddPathAndList(BFilePanel* panel, int w, int h);
    void AddButtons(BFilePanel* panel, int w, int h);
};

void BFilePanel::Widgets::Build(BFilePanel* panel)
{
    // The toolkit adds new widgets to the current group; clearing it keeps the chooser from
    // becoming a child of a group still being built, and the saved group is restored at the end.
    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);
    int w = Scaled(380), h = Scaled(300);
    window = new Fl_Double_Window(w, h, "Open");
    window->color(fl_rgb_color(216, 216, 216));
    AddPathAndList(panel, w, h);
    AddButtons(panel, w, h);
    // The list takes what the window gains when the user makes it larger.
    window->resizable(list);
    window->size_range(Scaled(380), Scaled(200));
    window->end();
    // Closing the window only hides it; the panel and its widgets stay for the next Show.
    window->callback([](Fl_Widget*, void* data) { static_cast<BFilePanel*>(data)->Hide(); }, panel);
    // It stays above the window it was opened over, and belongs to it.
    window->set_non_modal();
    Fl_Group::current(current);
}

void BFilePanel::Widgets::AddPathAndList(BFilePanel* panel, int w, int h)
{
    int m = Scaled(8), bh = Scaled(24);
    // The folder shown, which the user may also type (Return goes there).
    path = new Fl_Input(m, m, w - 2 * m, Scaled(22));
    path->textsize(ScaledFontSize(12));
    // With this setting every Return calls back even when the text is unchanged, so retyping the
    // same path still reloads it.
    path->when(FL_WHEN_ENTER_KEY_ALWAYS);
    path->callback(
        [](Fl_Widget* widget, void* data) {
            static_cast<BFilePanel*>(data)->GoToTyped(static_cast<Fl_Input*>(widget)->value());
        },
        panel);
    // The list starts below the 22-pixel field plus a 4-pixel gap and stops a margin above the
    // button row; at scale 1 with h 300 that is 300 - 24 - 24 - 26 = 226 pixels high.
    list = new Fl_Hold_Browser(m, m + Scaled(26), w - 2 * m, h - 3 * m - bh - Scaled(26));
    list->textsize(ScaledFontSize(12));
    list->callback(
        [](Fl_Widget*, void* data) {
            // Another entry chosen: typing no longer names the folder just made.
            static_cast<BFilePanel*>(data)->fMadeFolder.clear();
            // A double-click acts on release; resetting the click count keeps a third quick click
            // from entering again.
            if (Fl::event_clicks() > 0 && Fl::event() == FL_RELEASE) {
                Fl::event_clicks(0);
                static_cast<BFilePanel*>(data)->EnterSelected();
            }
        },
        panel);
}

void BFilePanel::Widgets::AddButtons(BFilePanel* panel, int w, int h)
{
    // At scale 1 the row sits at 300 - 8 - 24 = 268: Parent at x 8, New Folder at 96 (90 wide),
    // and Cancel and Open right-aligned at 204 and 292.
    int m = Scaled(8), bh = Scaled(24), bw = Scaled(80), top = h - m - bh;
    auto* parent = new Fl_Button(m, top, bw, bh, "Parent");
    parent->callback([](Fl_Widget*, void* data) { static_cast<BFilePanel*>(data)->GoToParent(); },
                     panel);
    auto* create = new Fl_Button(2 * m + bw, top, bw + Scaled(10), bh, "New Folder");
    create->callback(
        [](Fl_Widget*, void* data) { static_cast<BFilePanel*>(data)->CreateFolderOrSayWhy(); },
        panel);
    auto* cancel = new Fl_Button(w - 2 * m - 2 * bw, top, bw, bh, "Cancel");
    cancel->callback([](Fl_Widget*, void* data) { static_cast<BFilePanel*>(data)->Hide(); }, panel);
    // A Return button, so Return presses Open whenever the focused widget does not consume the key
    // itself.
    auto* open = new Fl_Return_Button(w - m - bw, top, bw, bh, "Open");
    open->callback([](Fl_Widget*, void* data) { static_cast<BFilePanel*>(data)->Open(); }, panel);
    for (Fl_Widget* button : {static_cast<Fl_Widget*>(parent), static_cast<Fl_Widget*>(create),
                              static_cast<Fl_Widget*>(cancel), static_cast<Fl_Widget*>(open)})
        button->labelsize(ScaledFontSize(12));
}

// Zero flavours means plain files only; the target is copied, the message owned and the filter
// only borrowed.
BFilePanel::BFilePanel(file_panel_mode, BMessenger* target, const entry_ref* directory,
                       uint32 nodeFlavors, bool, BMessage* message, BRefFilter* filter, bool,
                       bool hideWhenDone)
    : fWidgets(std::make_unique<Widgets>()),
      fMessage(message != nullptr ? message : new BMessage(B_REFS_RECEIVED)), fFilter(filter),
      fFlavors(nodeFlavors != 0 ? nodeFlavors : B_FILE_NODE), fHideWhenDone(hideWhenDone)
{
    if (target != nullptr)
        fTarget = *target;
    // The widgets must exist before a folder is set, because Refresh writes into the list and the
    // path field.
    fWidgets->Build(this);
    if (directory != nullptr)
        SetPanelDirectory(directory);
}

BFilePanel::~BFilePanel()
{
    if (fWidgets->window != nullptr) {
        // Deleting the window also deletes every widget it holds.
        fWidgets->window->hide();
        delete fWidgets->window;
    }
}

void BFilePanel::Show()
{
    // The first Show with no folder set lists $HOME, or / when HOME is unset.
    if (fFolder.empty()) {
        std::string home;
        SetPanelDirectory(Environment::Get("HOME", &home) ? home.c_str() : "/");
    }
    Fl_Double_Window* window = fWidgets->window;
    // Only a hidden chooser is placed, so one already shown is not moved. Example: over a window
    // at x 100 and 800 wide, a 380-wide chooser goes to 100 + 210 = 310.
    if (fOver != nullptr && fOver->shown() && !window->shown()) {
        int x = fOver->x() + (fOver->w() - window->w()) / 2;
        int y = fOver->y() + (fOver->h() - window->h()) / 2;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        Fl::screen_xywh(sx, sy, sw, sh, fOver->x(), fOver->y(), fOver->w(), fOver->h());
        // Clamped to the screen holding the owner; the std::max keeps the upper bound no lower
        // than the lower one when the chooser is wider or taller than that screen, as std::clamp
        // requires.
        window->position(std::clamp(x, sx, std::max(sx, sx + sw - window->w())),
                         std::clamp(y, sy, std::max(sy, sy + sh - window->h())));
    }
    // The toolkit makes the chooser transient for its first window when it shows.
    if (fOver != nullptr && fOver->shown() && !window->shown())
        Fl::first_window(fOver);
    window->show();
}

void BFilePanel::ShowOver(BWindow* window)
{
    // Only the toolkit window is kept; it takes effect at the next Show of a hidden chooser.
    fOver = window != nullptr ? window->FlWindow() : nullptr;
}

status_t BFilePanel::CreateFolder()
{
    if (fFolder.empty())
        return B_NO_INIT;
    // Tries "New Folder", then "New Folder 2" and so on; the search stops at 999, and a name still
    // taken then makes CreateDirectory fail.
    std::string base = fFolder == "/" ? "/New Folder" : fFolder + "/New Folder";
    std::string path = base;
    for (int i = 2; BEntry(path.c_str()).Exists() && i < 1000; i++)
        path = base + " " + std::to_string(i);
    BDirectory folder(fFolder.c_str());
    status_t status = folder.InitCheck();
    if (status == B_OK)
        status = folder.CreateDirectory(path.c_str(), nullptr);
    // The listing is redone even on failure, since the failure may mean the folder shown has gone;
    // this can move fFolder up to an ancestor.
    ShowWhatIsThere();
    if (status != B_OK)
        return status;
    BPath made(path.c_str());
    // SelectEntry finds nothing when the flavours or the filter hide the new folder, leaving no
    // line highlighted.
    SelectEntry(made.Leaf());
    return B_OK;
}

void BFilePanel::CreateFolderOrSayWhy()
{
    // Copied first: CreateFolder may move fFolder to an ancestor, and the alert must name the
    // folder the user tried.
    std::string folder = fFolder;
    status_t status = CreateFolder();
    if (status == B_OK) {
        // The field offers the new folder's name to be typed over: Return renames it.
        int32 line = fWidgets->list->value();
        // Reads back the line CreateFolder highlighted; 0 means the new folder is not listed, and
        // then no rename is offered.
        if (line > 0 && size_t(line) <= fNames.size()) {
            fMadeFolder = (fFolder == "/" ? "/" : fFolder + "/") + fNames[size_t(line) - 1];
            Fl_Input* field = fWidgets->path;
            field->value(fMadeFolder.c_str());
            int end = int(fMadeFolder.size());
            field->take_focus();
            // Selects just the leaf: for "/home/u/New Folder" (18 characters, leaf 10) the cursor
            // goes to 18 and the mark to 8, so typing replaces only the name.
            field->position(end, end - int(fNames[size_t(line) - 1].size()));
        }
        return;
    }
    std::string text =
        "A new folder could not be made in '" + folder + "': " + StatusText(status) + ".";
    BAlert("New Folder", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT)
        .Go();
}

void BFilePanel::Hide()
{
    fWidgets->window->hide();
}

bool BFilePanel::IsShowing() const
{
    // Both must hold: a window never shown or since hidden reports false.
    return fWidgets->window->shown() && fWidgets->window->visible();
}

Fl_Double_Window* BFilePanel::Window() const
{
    return fWidgets->window;
}

void BFilePanel::SetMessage(BMessage* message)
{
    fMessage.reset(message);
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
    // Relisting applies the new filter at once; the panel never deletes the filter.
    fFilter = filter;
    Refresh();
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
    if (ref == nullptr)
        return;
    std::string path = ref->Path();
    // A ref whose path is empty is ignored, as is a null one.
    if (!path.empty())
        SetPanelDirectory(path.c_str());
}

void BFilePanel::SetPanelDirectory(const char* path)
{
    if (path == nullptr || *path == '\0')
        return;
    // Links are followed, so a link to a folder is accepted; anything that is not a folder leaves
    // the panel where it was.
    BEntry entry(path, true);
    if (!entry.IsDirectory())
        return;
    BPath normal(path, nullptr, true);
    // The normalised form is stored when it can be had, otherwise the path as given.
    fFolder = normal.InitCheck() == B_OK ? normal.Path() : path;
    Refresh();
}

void BFilePanel::GoToTyped(const char* text)
{
    if (text == nullptr || *text == '\0')
        return;
    std::string path = text;
    // A name typed without a leading slash is one inside the folder shown, never in the
    // program's working folder.
    if (path[0] != '/' && !fFolder.empty())
        path = (fFolder == "/" ? "/" : fFolder + "/") + path;
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string made;
    // The swap takes the offer and clears it, so it holds for a single Return.
    made.swap(fMadeFolder);
    size_t slash = path.find_last_of('/');
    // For "/docs" the slash is at 0 and the parent is "/"; for "/home/u/x" it is "/home/u".
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    // Renames only when a folder was just made, the typed name differs from it, lies in the folder
    // shown, is still free, and the made folder still exists.
    if (!made.empty() && path != made && parent == fFolder &&
        !BEntry(path.c_str(), false).Exists() && BEntry(made.c_str(), false).IsDirectory()) {
        // The folder just made, named as typed.
        status_t status = BEntry(made.c_str(), false).Rename(path.c_str());
        Refresh();
        if (status == B_OK) {
            SelectEntry(path.substr(slash + 1).c_str());
            return;
        }
        std::string why = "The new folder could not be named '" + path.substr(slash + 1) +
                          "': " + StatusText(status) + ".";
        BAlert("New Folder", why.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT)
            .Go();
        return;
    }
    if (!BEntry(path.c_str(), true).IsDirectory()) {
        // Said, not silently undone: the field shows the folder shown again.
        std::string why = BEntry(path.c_str(), false).Exists()
                              ? "'" + path + "' is not a folder."
                              : "The folder '" + path + "' does not exist.";
        // The field is reset before the alert so that it never shows a path the panel did not go
        // to.
        fWidgets->path->value(fFolder.c_str());
        BAlert("Open", why.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT).Go();
        return;
    }
    SetPanelDirectory(path.c_str());
    // The field shows the normalised path, not the text as typed.
    fWidgets->path->value(fFolder.c_str());
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
    // The ref is left untouched when there is no folder or RefOf fails.
    if (ref != nullptr && !fFolder.empty())
        RefOf(fFolder.c_str(), *ref);
}

void BFilePanel::Refresh()
{
    // Cleared before the empty-folder return, so a panel with no folder shows an empty list and
    // field.
    fNames.clear();
    fWidgets->list->clear();
    fWidgets->path->value(fFolder.c_str());
    if (fFolder.empty())
        return;
    BDirectory folder(fFolder.c_str());
    BEntry entry;
    while (folder.GetNextEntry(&entry) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        // Skips every name starting with a dot, including "." and "..", and entries whose name
        // cannot be read.
        if (entry.GetName(name) != B_OK || name[0] == '.')
            continue;
        struct stat st {
        };
        // The result is not checked; if the stat fails, the zeroed struct is what the filter sees.
        entry.GetStat(&st);
        bool isLink = entry.IsSymLink();
        bool isFolder = entry.IsDirectory();
        std::string type;
        // A link to a folder counts as a folder (B_DIRECTORY_NODE); a link to a file, or a broken
        // one, is a B_SYMLINK_NODE.
        if (isLink) {
            BEntry target(entry.PathText().c_str(), true);
            isFolder = target.IsDirectory();
            type = isFolder ? kDirectoryType : kSymlinkType;
        } else if (isFolder) {
            type = kDirectoryType;
        } else {
            BNode node(entry.PathText().c_str());
            BNodeInfo info(&node);
            char buffer[B_MIME_TYPE_LENGTH] = {};
            type = info.GetType(buffer) == B_OK ? buffer : "application/octet-stream";
        }
        uint32 flavor = isFolder ? B_DIRECTORY_NODE : isLink ? B_SYMLINK_NODE : B_FILE_NODE;
        if ((fFlavors & flavor) == 0)
            continue;
        entry_ref ref;
        RefOf(entry.PathText().c_str(), ref);
        // The filter receives the ref, no node, the stat and the type; a false answer hides the
        // entry.
        if (fFilter != nullptr && !fFilter->Filter(&ref, nullptr, &st, type.c_str()))
            continue;
        fNames.push_back(name);
    }
    // Byte order, so for example "Zed" sorts before "apple".
    std::sort(fNames.begin(), fNames.end());
    for (const std::string& name : fNames) {
        // The browser reads '@' as a format prefix; "@." ends the prefixes.
        std::string line = "@." + name;
        fWidgets->list->add(line.c_str());
    }
}

std::vector<std::string> BFilePanel::Entries() const
{
    return fNames;
}

bool BFilePanel::SelectEntry(const char* name)
{
    for (size_t i = 0; i < fNames.size(); i++) {
        if (name != nullptr && fNames[i] == name) {
            // Browser lines start at 1.
            fWidgets->list->value(int(i) + 1);
            return true;
        }
    }
    return false;
}

void BFilePanel::EnterSelected()
{
    int line = fWidgets->list->value();
    if (line < 1 || line > int(fNames.size()))
        return;
    // Joins without a double slash at the root.
    std::string path = fFolder == "/" ? "/" + fNames[line - 1] : fFolder + "/" + fNames[line - 1];
    if (BEntry(path.c_str(), true).IsDirectory())
        SetPanelDirectory(path.c_str());
    else
        ShowWhatIsThere();
}

void BFilePanel::ShowWhatIsThere()
{
    std::string folder = fFolder;
    // Climbs until an existing folder is found; GetParent failing at the top ends the climb.
    while (!folder.empty() && !BEntry(folder.c_str(), true).IsDirectory()) {
        BPath path(folder.c_str());
        BPath parent;
        if (path.GetParent(&parent) != B_OK)
            break;
        folder = parent.Path();
    }
    // Moves only to an ancestor that still exists; otherwise relists in place, which shows an
    // empty list when the folder has gone.
    if (folder != fFolder && BEntry(folder.c_str(), true).IsDirectory())
        SetPanelDirectory(folder.c_str());
    else
        Refresh();
}

void BFilePanel::GoToParent()
{
    BPath path(fFolder.c_str());
    BPath parent;
    // At the root GetParent fails and the panel stays where it is.
    if (path.GetParent(&parent) == B_OK)
        SetPanelDirectory(parent.Path());
}

void BFilePanel::Open()
{
    // Cleared first, so after a refused or failed Open, GetNextSelectedRef returns nothing.
    fChosen.clear();
    fCursor = 0;
    int line = fWidgets->list->value();
    std::string path = fFolder;
    if (line >= 1 && line <= int(fNames.size()))
        path = fFolder == "/" ? "/" + fNames[line - 1] : fFolder + "/" + fNames[line - 1];
    // What was listed may have gone since (another program removed it): nothing is sent
    // and the listing shows what is there now.
    bool gone = path == fFolder ? !BEntry(path.c_str(), true).IsDirectory()
                                : !BEntry(path.c_str(), false).Exists();
    if (gone) {
        ShowWhatIsThere();
        return;
    }
    entry_ref ref;
    // The path is empty only when no folder has been set yet.
    if (path.empty() || !RefOf(path.c_str(), ref))
        return;
    fChosen.push_back(ref);
    // A copy, so the stored message never collects "refs" from earlier choices.
    BMessage message(*fMessage);
    message.AddRef("refs", &ref);
    SendMessage(&fTarget, &message);
    if (fHideWhenDone)
        Hide();
}

status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
    // fCursor walks fChosen, and Rewind sets it back to the first ref.
    if (ref == nullptr || fCursor >= fChosen.size())
        return B_ENTRY_NOT_FOUND;
    *ref = fChosen[fCursor++];
    return B_OK;
}

void BFilePanel::SendMessage(const BMessenger* target, BMessage* message)
{
    // Does nothing for a null target or message; a subclass can add fields and then call this.
    if (target != nullptr && message != nullptr)
        target->SendMessage(*message);
}
