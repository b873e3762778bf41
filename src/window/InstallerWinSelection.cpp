// The install type list and the item list.

#include "InstallerWin.h"

#include "Button.h"
#include "Configuration.h"
#include "InstallFileListItem.h"
#include "LibFileInfo.h"
#include "ListView.h"
#include "StringView.h"

void InstallerWin::InstallTypeSelected()
{
    Lock();
    fCustomList->SetSelectionMessage(nullptr);
    int32 selected = fInstallType->CurrentSelection();
    if (selected < 0) {
        fCustomList->SetSelectionMessage(new BMessage(kCustomItemSelected));
        // The list's notice for the new selection applies the type.
        fInstallType->Select(0, false);
        Unlock();
        return;
    }
    auto* typeItem = static_cast<BStringItem*>(fInstallType->ItemAt(selected));
    for (int32 i = 0; i < fCustomList->CountItems(); i++) {
        auto* item = static_cast<InstallFileListItem*>(fCustomList->ItemAt(i));
        if (item->HasType(typeItem->Text())) {
            if (!fCustomList->IsItemSelected(i))
                fCustomList->Select(i, true);
        } else {
            fCustomList->Deselect(i);
        }
    }
    fCustomList->SetSelectionMessage(new BMessage(kCustomItemSelected));
    Unlock();
    CustomItemSelected();
}

void InstallerWin::CustomItemSelected()
{
    Lock();
    int32 count = 0;
    // Summed wide: many large items must not wrap around; damaged negative sizes count 0.
    int64 total = 0;
    int32 deinstaller = 0;
    if (fEngine.FindInt32(config::kDeinstallerSize, &deinstaller) == B_OK && deinstaller > 0)
        total += deinstaller;
    for (int32 i = 0; i < fCustomList->CountItems(); i++) {
        if (!fCustomList->IsItemSelected(i))
            continue;
        count++;
        int64 size = static_cast<InstallFileListItem*>(fCustomList->ItemAt(i))->Size();
        if (size > 0)
            total += size;
    }
    LibString text;
    LibConvertBytes(long(total), text, 1);
    fInstallSize->SetText(text.String());
    fButton->SetEnabled(count != 0);
    Unlock();
}
