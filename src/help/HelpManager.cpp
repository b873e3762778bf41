#include "HelpManager.h"

#include "Configuration.h"
#include "Entry.h"
#include "File.h"
#include "HelpWindow.h"
#include "LibAppResource.h"
#include "LibTempFolder.h"
#include "Message.h"
#include "PackageCheck.h"
#include "Path.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Copies the regular file that path names (links followed) to destination.
bool CopyContents(const char* path, const char* destination)
{
    BEntry target(path, true);
    if (!target.Exists() || target.IsDirectory())
        return false;
    BFile in(path, B_READ_ONLY);
    BFile out(destination, B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    if (in.InitCheck() != B_OK || out.InitCheck() != B_OK)
        return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = in.Read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (out.Write(buffer.data(), size_t(got)) != got)
            return false;
    }
}

} // namespace

HelpManager::HelpManager() {}

HelpManager::~HelpManager() {}

void HelpManager::SetSignature(const char* signature)
{
    fBaseName = signature != nullptr ? signature : "";
    // A signature without "/" is its own base name (cutting would lose its first letter).
    if (fBaseName.Contain('/'))
        fBaseName.FromLast('/', 1);
}

LibString HelpManager::ViewPath(const BMessage& request)
{
    LibString path;
    std::string part;
    if (request.FindString("window", &part) == B_OK)
        path = part.c_str();
    else
        path = "";
    for (int32 i = 0; request.FindString("view", i, &part) == B_OK; i++) {
        path += "/";
        path += part.c_str();
    }
    return path;
}

void HelpManager::MessageReceived(BMessage* message)
{
    if (message == nullptr || message->what != kHelpRequestMessage)
        return;
    if (fWindow == nullptr) {
        const char* base = fBaseName.String();
        fWindow = new HelpWindow(base != nullptr ? base : "", this);
        fWindow->Run();
        fWindow->SetPosition(LibWindow::kMiddleRight, nullptr);
    }
    LibString path = ViewPath(*message);
    fWindow->HelpForInterface(path.String());
    if (fWindow->Lock()) {
        if (fWindow->IsHidden())
            fWindow->Pop();
        fWindow->Unlock();
    }
}

bool HelpManager::AddHelpFile(const char* path, LibAppResource& resources)
{
    if (path == nullptr || !BEntry(path).Exists()) {
        fprintf(stderr, "%s does not exist\n", path != nullptr ? path : "(null)");
        return false;
    }
    // Archives keep links as links: a linked help file is stored by its contents, under
    // the link's own name, or the installer would carry a link to a path other machines lack.
    std::string stored = path;
    std::unique_ptr<LibTempFolder> copy;
    if (BEntry(path, false).IsSymLink()) {
        copy = std::make_unique<LibTempFolder>("help");
        BPath leaf(path);
        stored = copy->InitCheck() == B_OK && leaf.Leaf() != nullptr
                     ? copy->ChildPath(leaf.Leaf())
                     : std::string();
        if (stored.empty() || !CopyContents(path, stored.c_str()))
            stored.clear();
    }
    // A signed installer changes only by its publisher's hand.
    if (resources.IsAttached() && PackageCheck::IsSigned(resources)) {
        fprintf(stderr, "%s failed to add to application: the installer is signed; build it "
                        "again with the help file\n",
                path);
        return false;
    }
    const bool entered = !stored.empty() && resources.IsAttached() &&
                        resources.AddEntry(stored.c_str(), config::kHelpResourceId,
                                           config::kHelpResourceName);
    const bool added =
        entered && PackageCheck::RefreshDigests(resources) == B_OK && resources.Sync() == B_OK;
    // A help file without its digest would leave an installer that looks damaged.
    if (entered && !added)
        resources.DiscardChanges();
    fprintf(stderr, added ? "%s added to application\n" : "%s failed to add to application\n",
            path);
    return added;
}

bool HelpManager::AddHelpFile(const char* path)
{
    if (path == nullptr || !BEntry(path).Exists()) {
        fprintf(stderr, "%s does not exist\n", path != nullptr ? path : "(null)");
        return false;
    }
    LibAppResource resources(B_READ_WRITE);
    return AddHelpFile(path, resources);
}

void HelpManager::CloseWindow()
{
    if (fWindow == nullptr)
        return;
    if (fWindow->Lock()) {
        fWindow->Quit(); // freed later on the main thread, so the lock is still ours to drop
        fWindow->Unlock();
    }
    fWindow = nullptr;
}
