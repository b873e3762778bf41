/*
 * Shows one installation's removal plan in a window and carries it out when asked. The window
 * borrows a Deinstaller whose configuration is loaded and reads its remove, keep and restore lists
 * as they stand, so Plan must already have run for the list to show anything. Remove asks about
 * each entry of RestoreList, hands the answers to Run, reports the outcome and writes the exit
 * status. Remove, Cancel and closing the window all end by posting B_QUIT_REQUESTED to the
 * application.
 */
#include "DeinstallerWindow.h"

#include "Alert.h"
#include "AppDefs.h"
#include "Application.h"
#include "BackgroundView.h"
#include "Box.h"
#include "Button.h"
#include "Configuration.h"
#include "Deinstaller.h"
#include "InstallImage.h"
#include "RemovalTexts.h"
#include "InstallerWin.h"
#include "LibAlert.h"
#include "LibRect.h"
#include "ListItem.h"
#include "ListView.h"
#include "ScrollView.h"
#include "StringView.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{

constexpr float kWindowWidth = 520;
constexpr float kWindowHeight = 254;
constexpr float kButtonWidth = 80;
constexpr float kButtonHeight = 20;
// The failures named in the completion alert; the rest are only counted there.
constexpr size_t kFailuresShown = 8;

} // namespace

DeinstallerWindow::DeinstallerWindow(Deinstaller& deinstaller, int* exitStatus)
    : LibWindow(BRect(0, 0, kWindowWidth, kWindowHeight), "DeinstallerWindow", B_TITLED_WINDOW_LOOK,
                B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
      fDeinstaller(deinstaller), fExitStatus(exitStatus)
{
    // Starts at 0, so cancelling or closing without removing reports success; only _Remove writes
    // 1.
    if (fExitStatus != nullptr)
        *fExitStatus = 0;
    SetWindowClass("Unvelquor");
    SetTitle(TitleFor(deinstaller).c_str());
    SetName("DeinstallerWindow");

    Lock();
    BView* background = new BackgroundView(Bounds());
    AddChild(background);

    // The image's frame sets the box: it runs from just right of the image to 10 short of the
    // window's right edge, and ends level with the image's bottom.
    fImage = new InstallImage(BPoint(10, 16), false);
    background->AddChild(fImage);
    BRect panel = fImage->Frame();

    auto* box = new BBox(BRect(panel.right + 5, 10, Bounds().right - 10, panel.bottom), "plan_box");
    box->SetLabel("Deinstallation");
    background->AddChild(box);
    BRect listFrame = box->Bounds();
    listFrame.InsetBy(10, 10);
    listFrame.top += 5;
    listFrame.right -= 15;
    fList = new BListView(listFrame, "plan_list", B_SINGLE_SELECTION_LIST);
    box->AddChild(new BScrollView("plan_scroll", fList));

    BRect boxFrame = box->Frame();
    const float row = boxFrame.bottom + 10;
    // The buttons sit 10 below the box, right-aligned to it. With the box's right edge at 510,
    // Remove starts at 430 and Cancel at 340; the status text fills the space left of Cancel.
    fRemove = new BButton(LibRect(boxFrame.right - kButtonWidth, row, kButtonWidth, kButtonHeight),
                          "remove", "Remove", new BMessage(kDeinstallRemoveMessage));
    fCancel = new BButton(
        LibRect(boxFrame.right - 2 * kButtonWidth - 10, row, kButtonWidth, kButtonHeight), "cancel",
        "Cancel", new BMessage(kDeinstallCancelMessage));
    fStatus = new BStringView(
        BRect(boxFrame.left, row + 2, fCancel->Frame().left - 10, row + kButtonHeight - 2),
        "status", "");
    background->AddChild(fStatus);
    background->AddChild(fCancel);
    background->AddChild(fRemove);
    fRemove->MakeDefault(true);

    _FillPanel();
    SetIcon(fImage->Image());
    _FillList();
    Unlock();
}

// Without a product name in the configuration, the window takes the installer's own title;
// otherwise it reads like "Name Version Deinstaller".
std::string DeinstallerWindow::TitleFor(const Deinstaller& deinstaller)
{
    const BMessage& configuration = deinstaller.Configuration();
    if (configuration.GetString(config::kAppName).empty())
        return InstallerTitle(nullptr);
    return deinstaller.ProductName() + " Deinstaller";
}

void DeinstallerWindow::_FillPanel()
{
    fImage->SetProduct(fDeinstaller.Configuration());
}

void DeinstallerWindow::_FillList()
{
    // Entries inside the installation folder are named from there, so that the parts
    // that tell them apart fit the list.
    const std::string& folder = fDeinstaller.InstallFolder();
    auto shown = [&folder](const std::string& path) { return RemovalTexts::Shown(path, folder); };
    // Each kind of line in name order, so that an entry is found where the eye looks.
    std::vector<std::string> removed, kept, restored, lines;
    // What goes: one line per top-level entry with a count of what is inside; the list
    // shortens long lines itself, to its width.
    for (const std::string& line : RemovalTexts::Summary(fDeinstaller.RemoveList(), folder,
                                                          std::string::npos / 2))
        removed.push_back("Remove " + line);
    for (const std::string& path : fDeinstaller.KeepList())
        kept.push_back("Keep " + shown(path) + " (" + fDeinstaller.KeepReason(path) + ")");
    for (const Deinstaller::Restore& restore : fDeinstaller.RestoreList())
        restored.push_back("Restore " + shown(restore.saved) + " -> " + restore.original);
    // Each group is sorted on its own and the groups are then joined, so all removals come first,
    // then keeps, then restores.
    for (std::vector<std::string>* group : {&removed, &kept, &restored}) {
        std::sort(group->begin(), group->end());
        lines.insert(lines.end(), group->begin(), group->end());
    }
    ShowLines(lines);
    // A plan that neither removes nor restores anything still leaves Remove enabled.
    if (fDeinstaller.RemoveList().empty() && fDeinstaller.RestoreList().empty())
        fStatus->SetText(
            ("Nothing of " + fDeinstaller.ProductName() + " is left to remove.").c_str());
    else
        fStatus->SetText("Ready to remove.");
}

void DeinstallerWindow::ShowLines(const std::vector<std::string>& lines)
{
    // The unshortened lines are kept here; the list shows only the fitted copies.
    fLines = lines;
    // RemoveItem hands back the item, which the list does not delete itself.
    while (fList->CountItems() > 0)
        delete fList->RemoveItem(int32(0));
    // The list's width less the items' margin.
    float room = fList->Bounds().Width() - 8;
    const BFont& font = fList->Font();
    // A line that does not fit loses the middle of its folders; the file name and what
    // follows it stay whole.
    auto fit = [&font, room](const std::string& line, uint32 mode) {
        if (font.StringWidth(line.c_str()) <= room)
            return line;
        // For "Keep /a/b/c/f (holds other files)", end is the index of " (" and slash is the '/'
        // before "f". The tail "/f (holds other files)" stays whole, and only "Keep /a/b/c" is
        // shortened to the room left. Without a trailing parenthesis, end is the line's length, so
        // the tail starts at the last slash.
        size_t end = line.rfind(" (");
        if (end == std::string::npos || line.back() != ')')
            end = line.size();
        size_t slash = line.rfind('/', end == 0 ? 0 : end - 1);
        if (slash == std::string::npos)
            return font.TruncateString(line, B_TRUNCATE_MIDDLE, room);
        std::string tail = line.substr(slash);
        float left = room - font.StringWidth(tail.c_str());
        // When the head would get less room than the width of "Keep" plus the escaped character,
        // the whole line is shortened in the middle instead.
        if (left < font.StringWidth("Keep \xE2\x80\xA6"))
            return font.TruncateString(line, B_TRUNCATE_MIDDLE, room);
        return font.TruncateString(line.substr(0, slash), mode, left) + tail;
    };
    std::vector<std::string> fitted;
    for (const std::string& line : lines)
        fitted.push_back(fit(line, B_TRUNCATE_MIDDLE));
    // Two different lines never look the same: such lines keep the end of their folders
    // instead, and are shown whole when that is not enough.
    for (bool whole : {false, true}) {
        std::map<std::string, int> count;
        for (const std::string& line : fitted)
            count[line]++;
        for (size_t i = 0; i < lines.size(); i++) {
            if (count[fitted[i]] > 1)
                fitted[i] = whole ? lines[i] : fit(lines[i], B_TRUNCATE_BEGINNING);
        }
    }
    for (const std::string& line : fitted)
        fList->AddItem(new BStringItem(line.c_str()));
}

void DeinstallerWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kDeinstallRemoveMessage:
        _Remove();
        break;
    case kDeinstallCancelMessage:
        _Finish();
        break;
    default:
        LibWindow::MessageReceived(message);
        break;
    }
}

// Returning true lets the window close at once; no removal is started.
bool DeinstallerWindow::QuitRequested()
{
    // Closing the window cancels, as "Cancel" does; the application ends with it.
    if (be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
}

void DeinstallerWindow::_Remove()
{
    // A second Remove message, or one arriving after _Finish, does nothing.
    if (fDone)
        return;
    fDone = true;
    fRemove->SetEnabled(false);
    fCancel->SetEnabled(false);
    std::vector<bool> restore;
    // There is one alert per RestoreList entry, in order, so restore lines up with RestoreList as
    // Run expects. Go returns 1 for "Put Back", the second button.
    for (const Deinstaller::Restore& entry : fDeinstaller.RestoreList()) {
        const std::string question =
            "Put back the earlier \"" + entry.original + "\" that the installation replaced?";
        BAlert alert("", question.c_str(), "Leave It", "Put Back", nullptr, B_WIDTH_AS_USUAL,
                     B_IDEA_ALERT);
        restore.push_back(alert.Go() == 1);
    }
    fStatus->SetText("Removing...");
    const bool removed = fDeinstaller.Run(restore);
    // 1 whenever Run reported any failure, even if most entries were removed.
    if (fExitStatus != nullptr)
        *fExitStatus = removed ? 0 : 1;
    const std::string product = fDeinstaller.ProductName();
    if (removed) {
        fStatus->SetText("Removed.");
        LibInfo("%s has been removed.", product.c_str());
    } else {
        const std::vector<std::string>& failures = fDeinstaller.Failures();
        fStatus->SetText("Some entries could not be removed.");
        std::string text = product + " could not be removed completely:";
        // With 11 failures, the first 8 are listed, followed by "and 3 more."
        for (size_t index = 0; index < failures.size() && index < kFailuresShown; index++)
            text += "\n" + failures[index];
        if (failures.size() > kFailuresShown)
            text += "\nand " + std::to_string(failures.size() - kFailuresShown) + " more.";
        LibError("%s", text.c_str());
    }
    _Finish();
}

void DeinstallerWindow::_Finish()
{
    // This is set here too, so that a Remove message still queued after Cancel does nothing.
    fDone = true;
    if (be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
    // The application is asked to quit before this window closes.
    Quit();
}
