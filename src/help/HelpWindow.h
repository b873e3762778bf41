// HelpWindow: the help browser, a table of contents on the left and the selected page on
// the right. Built and filled on the application thread before its looper starts; then
// its own messages run on the main thread. Closing it by its close box only hides it; it
// agrees to quit when the application quits (or the manager closes it). Made with new and
// ended with Quit, as every window.
#pragma once

#include "HelpParser.h"
#include "LibWindow.h"
#include "Path.h"

class BListItem;
class BOutlineListView;
class HelpManager;
class LibAppResource;
class LibTextView;
class xmlTag;

class HelpWindow : public LibWindow
{
public:
    static constexpr uint32 kContentSelected = 1000;

    HelpWindow(char const* baseName, HelpManager* manager);
    ~HelpWindow() override;

    // Finds the help file for baseName (beside the executable, then in the temporary
    // folder, then unpacked from the program's help resource) and fills the contents.
    void ReadInContents(const char* baseName);
    // Unpacks the help archive of resources to destination, whose leaf names the entry
    // taken from it (the archive's entry is named like the help file, not like the
    // resource). False when the resource is absent or holds no such entry.
    static bool ExtractHelp(LibAppResource& resources, const char* destination);
    // One contents entry for tag, under parent or at the top level; the new item or null.
    BListItem* AddContent(xmlTag* tag, BListItem* parent);
    // Every child of tag under parent, recursively.
    void AddContents(xmlTag& tag, BListItem* parent);
    // Selects (expanding its parents) the first entry listing the view path; false when
    // none does.
    bool HelpForInterface(const char* viewPath);
    // Shows the page of that name, or empties the pane when there is none.
    void HelpForContent(const char* pageName);
    void HelpForSelectedContent();

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    bool QuitRequested() override;

    // For the manager and tests.
    BOutlineListView* ContentsList() const { return fContents; }
    LibTextView* HelpPane() const { return fPane; }
    const BPath& HelpPath() const { return fHelpPath; }

private:
    HelpManager* fManager;
    BPath fHelpPath;
    BOutlineListView* fContents = nullptr; // owned by the view tree
    LibTextView* fPane = nullptr;          // owned by the view tree
    HelpParser fParser;
    bool fUserClose = false; // the pending quit request came from the close box
};
