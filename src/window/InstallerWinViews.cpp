/*
 * Builds the installer window's views into its background in a fixed order: the product image on
 * the left, then the licence page and a hidden installation page sharing one frame to its right,
 * then the instruction box and the main button below the image. Each helper stores the views it
 * makes in the InstallerWinViews it is given. Later steps read the frames of views made earlier,
 * so the order of calls in BuildInstallerWinViews matters. The image's frame sizes both pages and
 * places the instruction row, and the item list's scroll frame places the destination rows.
 */
#include "InstallerWinViews.h"

#include "Box.h"
#include "Button.h"
#include "FolderImages.h"
#include "InstallImage.h"
#include "LibPictureButton.h"
#include "LibRect.h"
#include "LibStringView.h"
#include "LibTipManager.h"
#include "LibVolumeMenu.h"
#include "ListView.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextView.h"

namespace
{

void AddProductPanel(BView* background, InstallerWinViews& views)
{
    // The image's frame width, taken once it exists, bounds the signer lines below.
    views.image = new InstallImage(BPoint(10, 16), false);
    background->AddChild(views.image);
    float width = views.image->Frame().Width();
    // Who signed the package, on two lines at the foot of the product panel.
    BFont small = *be_plain_font;
    small.SetSize(9);
    // One loop builds both lines. Comparing the handle's address with &views.signer picks each
    // line's top (174 or 186) and its view name, so the two 12-high lines sit directly one above
    // the other.
    for (BStringView** line : {&views.signer, &views.signerKey}) {
        const float top = line == &views.signer ? 174 : 186;
        *line = new BStringView(BRect(2, top, width - 2, top + 12),
                                line == &views.signer ? "signer" : "signer_key", "");
        (*line)->SetFont(&small, B_FONT_ALL);
        (*line)->Hide();
        // The lines are children of the image, so their coordinates are in the image's own space,
        // 2 units in from each side; they stay hidden until shown.
        views.image->AddChild(*line);
    }
}

void AddLicensePage(BView* background, BRect pageFrame, InstallerWinViews& views)
{
    views.licenseBox = new BBox(pageFrame, "license_box");
    views.licenseBox->SetLabel("License");
    background->AddChild(views.licenseBox);
    // The text frame, in the box's coordinates, is inset 10 on every side, with 5 more at the top
    // below the label and 15 more at the right for the scroll bar.
    BRect textFrame = views.licenseBox->Bounds();
    textFrame.InsetBy(10, 10);
    textFrame.top += 5;
    textFrame.right -= 15;
    BRect textRect = textFrame;
    // The text rectangle is in the text view's own coordinates, so it starts at the origin and
    // keeps a 2-unit margin.
    textRect.OffsetTo(0, 0);
    textRect.InsetBy(2, 2);
    views.licenseText = new BTextView(textFrame, "license_text", textRect);
    // The licence text is only shown: it can be neither edited nor selected.
    views.licenseText->MakeEditable(false);
    views.licenseText->MakeSelectable(false);
    BFont plain = *be_plain_font;
    plain.SetSize(10);
    views.licenseText->SetFontAndColor(&plain, B_FONT_ALL);
    // The box holds the scroll view, which wraps the text view.
    views.licenseBox->AddChild(new BScrollView("license_view", views.licenseText));
}

// The type list and the item list side by side, with the selection's size above the
// items; answers the item list's scroll view.
BScrollView* AddTypeAndItemLists(BBox* box, InstallerWinViews& views)
{
    auto* typeLabel = new BStringView(LibRect(10, 15, 50, 15), "install_type_label", "Type");
    typeLabel->SetFont(be_bold_font, B_FONT_ALL);
    box->AddChild(typeLabel);
    // The type list starts 3 below the label's bottom.
    views.installType = new BListView(LibRect(10, typeLabel->Frame().bottom + 3, 70, 107),
                                      "install_type", B_SINGLE_SELECTION_LIST);
    box->AddChild(new BScrollView("install_type_scroll", views.installType));
    views.installType->AddItem(new BStringItem("Standard", 0, true));
    views.installType->AddItem(new BStringItem("Minimum", 0, true));
    // "Standard" is selected at the start, so a type is chosen from the outset. The selection
    // message is set only after this Select.
    views.installType->Select(0);
    views.installType->SetSelectionMessage(new BMessage(kInstallTypeSelected));

    // The files column is measured from the type list itself, not from its scroll view.
    float filesLeft = views.installType->Frame().right + 30;
    auto* fileLabel = new BStringView(LibRect(filesLeft, 15, 50, 15), "file_label", "Files");
    fileLabel->SetFont(be_bold_font, B_FONT_ALL);
    box->AddChild(fileLabel);
    views.customList = new BListView(LibRect(filesLeft, fileLabel->Frame().bottom + 3, 150, 107),
                                     "custom_list", B_MULTIPLE_SELECTION_LIST);
    auto* scrollView = new BScrollView("custom_scroll_view", views.customList);
    box->AddChild(scrollView);
    views.customList->SetSelectionMessage(new BMessage(kCustomItemSelected));
    BRect scroll = scrollView->Frame();
    // The size text is right-aligned in a 70-wide strip that ends at the item list's scroll edge,
    // on the "Files" label's row.
    views.installSize = new BStringView(
        BRect(scroll.right - 70, fileLabel->Frame().top, scroll.right, fileLabel->Frame().bottom),
        "install_size", "0 bytes");
    views.installSize->SetAlignment(B_ALIGN_RIGHT);
    box->AddChild(views.installSize);
    // The caller places the destination rows below this frame.
    return scrollView;
}

// The volume menu with the volume's free space, the folder button and the folder, below
// the item list.
void AddDestinationRows(BBox* box, BRect scroll, InstallerWinViews& views)
{
    // The menu sits 4 below the item list's scroll view, with the folder button 4 below the menu.
    views.volumeMenu =
        new LibVolumeMenu(BPoint(10, scroll.bottom + 4), "volume", kVolumeSelected, 60);
    views.folderButton = new LibPictureButton(BPoint(10, views.volumeMenu->Frame().bottom + 4), 24,
                                              24, "folder", FolderUpBits(), FolderDownBits(),
                                              kOpenFolderPanel, FolderDisabledBits());
    views.folderButton->AddTip(kTipMessage, "Change destination folder");
    views.volumeSize = new BStringView(BRect(views.folderButton->Frame().right, scroll.bottom + 4,
                                             scroll.right, scroll.bottom + 25),
                                       "volume_size", "0 bytes");
    views.volumeSize->SetAlignment(B_ALIGN_RIGHT);
    // A transparent view colour leaves the view's background unfilled, so the text does not paint
    // over the menu it overlaps.
    views.volumeSize->SetViewColor(B_TRANSPARENT_COLOR);
    // The free-space text shares its row with the volume menu; the menu goes above it so
    // that it keeps its clicks.
    box->AddChild(views.volumeSize);
    box->AddChild(views.volumeMenu);
    box->AddChild(views.folderButton);
    // At x = 35 the path clears the 24-wide folder button at x = 10, and it lies 9 below the menu.
    views.destination = new LibStringView(
        LibRect(35, views.volumeMenu->Frame().bottom + 9, 240, 15), "destination", "none choosen");
    box->AddChild(views.destination);
}

void AddInstructionRow(BView* background, BRect panel, const char* instruction,
                       InstallerWinViews& views)
{
    // The instruction box sits 9 below the product image.
    auto* instBox = new BBox(LibRect(10, panel.bottom + 9, 340, 25), "inst_box");
    background->AddChild(instBox);
    views.instruction = new BStringView(LibRect(10, 6, 230, 15), "instruction", instruction);
    instBox->AddChild(views.instruction);
    BRect inst = instBox->Frame();
    // The button sits 10 right of the instruction box and 2 higher, so it lines up with the box.
    views.button = new BButton(LibRect(inst.right + 10, inst.top - 2, 80, 20), "button", "Agree",
                               new BMessage(kButtonPressed), B_FOLLOW_LEFT | B_FOLLOW_TOP,
                               B_WILL_DRAW | B_NAVIGABLE);
    background->AddChild(views.button);
    // As the default button, it is the one the Enter key presses.
    views.button->MakeDefault(true);
}

} // namespace

InstallerWinViews BuildInstallerWinViews(BView* background, const char* instruction)
{
    InstallerWinViews views;
    AddProductPanel(background, views);
    BRect panel = views.image->Frame();
    // Both pages share this frame: from 5 right of the image to 10 short of the background's right
    // edge, top 10, and bottom level with the image.
    BRect pageFrame(panel.right + 5, 10, background->Bounds().right - 10, panel.bottom);
    AddLicensePage(background, pageFrame, views);
    views.installBox = new BBox(pageFrame, "install_box");
    views.installBox->SetLabel("Installation");
    background->AddChild(views.installBox);
    // The installation page starts hidden, so the licence page is what shows first.
    views.installBox->Hide();
    BScrollView* items = AddTypeAndItemLists(views.installBox, views);
    // The scroll frame is in the installation box's coordinates, which are the same box the
    // destination rows go into.
    AddDestinationRows(views.installBox, items->Frame(), views);
    AddInstructionRow(background, panel, instruction, views);
    return views;
}
