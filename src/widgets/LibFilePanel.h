// LibFilePanel: a file panel with its own LibRefFilter that sends the chosen refs to a
// looper with a message of a given code and stays open after a choice. Main thread.
#pragma once

#include "FilePanel.h"
#include "LibRefFilter.h"

class BLooper;

class LibFilePanel : public BFilePanel
{
public:
    LibFilePanel(file_panel_mode mode, BLooper* target, uint32 messageCode, uint32 nodeFlavors,
                 bool allowMultipleSelection);
    // Hides the panel.
    ~LibFilePanel() override;

    LibRefFilter& Filter() { return fFilter; }
    // Moves the panel to the parent of the folder it shows.
    void SetToParentDirectory();

protected:
    // Adds "marked" (the marked format's label) when a format menu is in use, then sends.
    void SendMessage(const BMessenger* target, BMessage* message) override;

private:
    LibRefFilter fFilter;
    const char* fMarkedFormat = nullptr; // no format menu in this program
};
