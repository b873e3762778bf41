/*
 * Sets up the file panel with a fresh message of the given code, an optional target and its own
 * filter. It can add the marked format to each message it sends.
 */
#include "LibFilePanel.h"

#include "LibPath.h"
#include "Looper.h"

LibFilePanel::LibFilePanel(file_panel_mode mode, BLooper* target, uint32 messageCode,
                           uint32 nodeFlavors, bool allowMultipleSelection)
    : BFilePanel(mode, nullptr, nullptr, nodeFlavors, allowMultipleSelection,
                 new BMessage(messageCode), nullptr, false, false)
{
    if (target != nullptr)
        SetTarget(BMessenger(target));
    // The filter is a member, so it lives exactly as long as the panel that points at it.
    SetRefFilter(&fFilter);
}

LibFilePanel::~LibFilePanel()
{
    Hide();
}

void LibFilePanel::SetToParentDirectory()
{
    entry_ref current;
    GetPanelDirectory(&current);
    entry_ref parent = LibGetParentRef(current);
    SetPanelDirectory(&parent);
}

void LibFilePanel::SendMessage(const BMessenger* target, BMessage* message)
{
    // With no marked format set, the message goes to the base unchanged.
    if (fMarkedFormat != nullptr && message != nullptr)
        message->AddString("marked", fMarkedFormat);
    BFilePanel::SendMessage(target, message);
}
