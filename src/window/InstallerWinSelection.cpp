// The install type list and the item list.

#include "InstallerWin.h"

#include "Button.h"
#include "Configuration.h"
#include "InstallFileListItem.h"
#include "LibFileInfo.h"
#include "ListView.h"
#include "StringView.h"

#include <algorithm>
#include <vector>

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
    // The list holds the items in the configuration's order. The figure is the one the
    // requirements check measures the volume against.
    std::vector<bool> selected(size_t(std::max<int32>(fCustomList->CountItems(), 0)), false);
    for (int32 i = 0; i < fCustomList->CountItems(); i++) {
        if (!fCustomList->IsItemSelected(i))
            continue;
        count++;
        selected[size_t(i)] = true;
    }
    int64 total = fEngine.RequiredBytes(selected);
    LibString text;
    LibConvertBytes(long(total), text, 1);
    fInstallSize->SetText(text.String());
    fButton->SetEnabled(count != 0);
    Unlock();
}
