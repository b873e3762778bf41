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
    fViews.customList->SetSelectionMessage(nullptr);
    int32 selected = fViews.installType->CurrentSelection();
    if (selected < 0) {
        fViews.customList->SetSelectionMessage(new BMessage(kCustomItemSelected));
        // The list's notice for the new selection applies the type.
        fViews.installType->Select(0, false);
        Unlock();
        return;
    }
    auto* typeItem = static_cast<BStringItem*>(fViews.installType->ItemAt(selected));
    for (int32 i = 0; i < fViews.customList->CountItems(); i++) {
        auto* item = static_cast<InstallFileListItem*>(fViews.customList->ItemAt(i));
        if (item->HasType(typeItem->Text())) {
            if (!fViews.customList->IsItemSelected(i))
                fViews.customList->Select(i, true);
        } else {
            fViews.customList->Deselect(i);
        }
    }
    fViews.customList->SetSelectionMessage(new BMessage(kCustomItemSelected));
    Unlock();
    CustomItemSelected();
}

void InstallerWin::CustomItemSelected()
{
    Lock();
    int32 count = 0;
    // The list holds the items in the configuration's order. The figure is the one the
    // requirements check measures the volume against.
    std::vector<bool> selected(size_t(std::max<int32>(fViews.customList->CountItems(), 0)), false);
    for (int32 i = 0; i < fViews.customList->CountItems(); i++) {
        if (!fViews.customList->IsItemSelected(i))
            continue;
        count++;
        selected[size_t(i)] = true;
    }
    int64 total = fEngine.RequiredBytes(selected);
    LibString text;
    LibConvertBytes(long(total), text, 1);
    fViews.installSize->SetText(text.String());
    fViews.button->SetEnabled(count != 0);
    Unlock();
}
