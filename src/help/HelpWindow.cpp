/*
 * Builds the help browser's two panes and fills its contents outline from a help file found on
 * disk or unpacked from the program's resources. ReadInContents locates and opens the file, then
 * AddContent and AddContents turn the CONTENTS element's nested tags into outline items carrying
 * PAGE and VIEW metadata. HelpForInterface selects the entry for a view path, while a selection
 * message leads through HelpForSelectedContent to HelpForContent, which rescans the same parser
 * for the matching PAGE element. The parser and the window lock are shared by these lookups; the
 * quit handshake hides the window on a close-box request and lets it quit otherwise.
 */
#include "HelpWindow.h"

#include "AppDefs.h"
#include "Configuration.h"
#include "Directory.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "LibAppResource.h"
#include "LibArchive.h"
#include "LibFile.h"
#include "LibProcessInfo.h"
#include "LibRect.h"
#include "LibTempFolder.h"
#include "LibTextView.h"
#include "MetaStringItem.h"
#include "OutlineListView.h"
#include "ScrollView.h"
#include "xmlTag.h"

#include <cstdio>
#include <string>

namespace
{

bool Exists(const BPath& path)
{
    return path.Path() != nullptr && BEntry(path.Path()).Exists();
}

} // namespace

HelpWindow::HelpWindow(char const* baseName, HelpManager* manager)
    : LibWindow(LibRect(0, 0, 450, 200), "Help", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                B_NOT_ZOOMABLE),
      fManager(manager)
{
    BRect bounds = Bounds();
    BView* background = new BView(bounds, "view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    background->SetViewColor(rgb_color{216, 216, 216, 255});
    AddChild(background);

    // The contents list spans the left 170 pixels at full height; the text pane starts 2 pixels
    // right of its scroll view and stops 14 short of the right edge.
    fContents = new BOutlineListView(BRect(0, 0, 170, bounds.bottom), "content_list",
                                     B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
    fContents->SetFontSize(10);
    fContents->SetSelectionMessage(new BMessage(kContentSelected));
    BScrollView* contentScroll =
        new BScrollView("content_scroll", fContents, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0, false,
                        true, B_FANCY_BORDER);
    background->AddChild(contentScroll);

    fPane = new LibTextView(
        BRect(contentScroll->Frame().right + 2, 0, bounds.right - 14, bounds.bottom), "help_pane");
    fPane->SetFontSize(10);
    fPane->MakeEditable(false);
    fPane->MakeSelectable(false);
    background->AddChild(
        new BScrollView("help_scroll", fPane, B_FOLLOW_ALL_SIDES, 0, false, true, B_FANCY_BORDER));

    // Never narrower or lower than it opens: the text would break a word a line.
    SetSizeLimits(bounds.Width(), 32768, bounds.Height(), 32768);
    // Run last, after both views exist, because filling the contents adds items to fContents.
    ReadInContents(baseName);
}

HelpWindow::~HelpWindow()
{
    // Deletes the file named like the help file from the common temporary folder, whichever folder
    // it was read from, so an unpacked copy does not outlive the window.
    const char* leaf = fHelpPath.Leaf();
    BPath temp;
    if (leaf != nullptr && find_directory(B_COMMON_TEMP_DIRECTORY, &temp) == B_OK &&
        temp.Append(leaf) == B_OK && Exists(temp))
        LibUnlink(temp.Path());
}

bool HelpWindow::ExtractHelp(LibAppResource& resources, const char* destination)
{
    BPath target(destination);
    const char* leaf = target.Leaf();
    LibTempFolder folder("help");
    if (leaf == nullptr || folder.InitCheck() != B_OK)
        return false;
    // The resource is written out as help.zip and unzipped into a fresh subfolder; any step
    // failing gives false.
    std::string archive = folder.ChildPath("help.zip");
    std::string into = folder.ChildPath("unpacked");
    if (!resources.ExtractEntry(config::kHelpResourceId, archive.c_str(), false) ||
        BDirectory(folder.Path().c_str()).CreateDirectory(into.c_str(), nullptr) != B_OK ||
        !LibUnzip(archive.c_str(), into.c_str()))
        return false;
    // Only the entry named like the help file is taken; anything else in the archive stays
    // in the private folder and goes with it.
    std::string entry = into + "/" + leaf;
    return BEntry(entry.c_str()).Exists() && LibMove(entry.c_str(), destination);
}

void HelpWindow::ReadInContents(const char* baseName)
{
    LibString name(baseName);
    name += ".help";
    name.PrintToStream();

    BPath path;
    bool found = false;
    // The working directory is tried first; failing to get it falls straight through to the
    // temporary folder.
    if (LibGetWorkingDirectory(path) && path.Append(name.String()) == B_OK) {
        found = Exists(path);
        if (!found)
            fprintf(stderr, "Help not in working directory <%s>\n", path.Path());
    }
    if (!found) {
        if (find_directory(B_COMMON_TEMP_DIRECTORY, &path) != B_OK ||
            path.Append(name.String()) != B_OK) {
            fprintf(stderr, "HelpWindow::ReadInContents: No help in attrs\n");
            return;
        }
        // Unpacked into the temporary folder itself, so later windows find it there without
        // reading the resource again.
        if (!Exists(path)) {
            fprintf(stderr, "Help not in tmp directory <%s>\n", path.Path());
            LibAppResource resources(B_READ_ONLY);
            if (!ExtractHelp(resources, path.Path())) {
                fprintf(stderr, "HelpWindow::ReadInContents: No help in attrs\n");
                return;
            }
        }
    }
    // Recorded before parsing, so the destructor can remove the temporary copy even when the file
    // holds no contents.
    fHelpPath = path;

    // The result is only printed: a failed Open leaves the parser closed, and FindTag then returns
    // false.
    fprintf(stderr, "parser %d\n", fParser.Open(path.Path()) ? 1 : 0);
    fParser.Rewind();
    xmlTag contents;
    if (!fParser.FindTag("CONTENTS", contents))
        return;
    LinkList<xmlTag>& children = contents.Children();
    // Each child of CONTENTS becomes a top-level entry; its own children nest under it through
    // AddContents.
    for (xmlTag* child = children.First(); child != nullptr; child = children.Next()) {
        BListItem* item = AddContent(child, nullptr);
        if (item != nullptr)
            AddContents(*child, item);
    }
}

BListItem* HelpWindow::AddContent(xmlTag* tag, BListItem* parent)
{
    if (tag == nullptr)
        return nullptr;
    // nothrow lets an allocation failure skip this entry and its subtree instead of throwing.
    MetaStringItem* item = new (std::nothrow) MetaStringItem(tag->Content().String());
    if (item == nullptr) {
        fprintf(stderr, "Error allocating MetaStringItem\n");
        return nullptr;
    }
    std::string value;
    // Only the first PAGE attribute is kept, but every VIEW is copied in order, so one entry can
    // answer for several view paths.
    if (tag->Modifiers().FindString("PAGE", 0, &value) == B_OK)
        item->Metadata().AddString("PAGE", value);
    for (int32 i = 0; tag->Modifiers().FindString("VIEW", i, &value) == B_OK; i++)
        item->Metadata().AddString("VIEW", value);
    if (parent == nullptr) {
        fContents->AddItem(item);
    } else {
        fContents->AddUnder(item, parent);
        // Collapsing after each child is added leaves the outline folded until HelpForInterface
        // expands a branch.
        fContents->Collapse(parent);
    }
    return item;
}

void HelpWindow::AddContents(xmlTag& tag, BListItem* parent)
{
    LinkList<xmlTag>& children = tag.Children();
    for (xmlTag* child = children.First(); child != nullptr; child = children.Next()) {
        BListItem* item = AddContent(child, parent);
        if (item != nullptr)
            AddContents(*child, item);
    }
}

bool HelpWindow::HelpForInterface(const char* viewPath)
{
    if (viewPath == nullptr || !Lock())
        return false;
    int32 found = -1;
    std::string value;
    // Searches the full list, which includes items hidden inside collapsed parents; the loop stops
    // at the first entry naming the path.
    for (int32 i = 0; found < 0 && i < fContents->FullListCountItems(); i++) {
        auto* item = dynamic_cast<MetaStringItem*>(fContents->FullListItemAt(i));
        if (item == nullptr)
            continue;
        for (int32 v = 0; item->Metadata().FindString("VIEW", v, &value) == B_OK; v++) {
            if (value == viewPath) {
                found = i;
                break;
            }
        }
    }
    if (found < 0) {
        fprintf(stderr, "No help for %s\n", viewPath);
        Unlock();
        return false;
    }
    BListItem* target = fContents->FullListItemAt(found);
    // Every ancestor is expanded, nearest first, so the target becomes visible and IndexOf yields
    // its index in the shown list, which Select and ItemFrame use.
    for (BListItem* parent = fContents->Superitem(target); parent != nullptr;
         parent = fContents->Superitem(parent))
        fContents->Expand(parent);
    int32 index = fContents->IndexOf(target);
    fContents->Select(index);
    BRect frame = fContents->ItemFrame(index);
    fContents->ScrollToShow(frame.top, frame.bottom);
    Unlock();
    return true;
}

void HelpWindow::HelpForContent(const char* pageName)
{
    if (pageName == nullptr || !Lock())
        return;
    // Pages are found by scanning from the start of the file on each call; each FindTag continues
    // from where the previous one stopped.
    fParser.Rewind();
    bool found = false;
    std::string name;
    for (;;) {
        xmlTag page;
        if (!fParser.FindTag("PAGE", page))
            break;
        if (page.Modifiers().FindString("NAME", 0, &name) == B_OK && name == pageName) {
            fPane->SetXml(page);
            found = true;
            break;
        }
    }
    // An unknown name clears the pane rather than leaving the previous page shown.
    if (!found)
        fPane->SetText("");
    Unlock();
}

void HelpWindow::HelpForSelectedContent()
{
    // Uses a visible-list index, as CurrentSelection returns; anything that is not a
    // MetaStringItem is ignored.
    auto* item = dynamic_cast<MetaStringItem*>(fContents->ItemAt(fContents->CurrentSelection()));
    if (item == nullptr)
        return;
    const char* page = nullptr;
    if (item->Metadata().FindString("PAGE", 0, &page) == B_OK)
        HelpForContent(page);
}

void HelpWindow::MessageReceived(BMessage* message)
{
    if (message->what == kContentSelected) {
        HelpForSelectedContent();
        return;
    }
    LibWindow::MessageReceived(message);
}

void HelpWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    // The flag is set only while a quit request aimed at the window itself is dispatched and is
    // cleared right after, so a direct QuitRequested call sees false.
    if (message->what == B_QUIT_REQUESTED && (handler == nullptr || handler == this))
        fUserClose = true;
    LibWindow::DispatchMessage(message, handler);
    fUserClose = false;
}

bool HelpWindow::QuitRequested()
{
    // Hidden in both cases; only the close-box path refuses the quit.
    Hide();
    // A request through the window's own queue is the user's close box; the application
    // asks directly when it quits.
    return !fUserClose;
}
