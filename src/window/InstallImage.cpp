/*
 * Implements the 150 x 200 box that shows either a product picture or the product's name, version,
 * release date, company and support address as columns of bold text running upwards. Each setter
 * stores its text with a font size and precomputes where the column must start so that it sits
 * centred. Draw chooses between picture and texts by fShowImage. Pictures come from a
 * configuration archive through SetProduct or SetImage, or from a dropped file through
 * MessageReceived and ProcessImage, which also posts kImageChangedMessage.
 */
#include "InstallImage.h"

#include "Configuration.h"

#include "AppDefs.h"
#include "Bitmap.h"
#include "LibAlert.h"
#include "LibPath.h"
#include "MenuItem.h"
#include "Path.h"
#include "PopUpMenu.h"
#include "TranslationUtils.h"
#include "Window.h"

#include <algorithm>

namespace
{
constexpr float kWidth = 150;
constexpr float kHeight = 200;
} // namespace

// The frame runs from where.x to where.x + 150 and from where.y to where.y + 200, so its height is
// 200 for GetStringLocation.
InstallImage::InstallImage(BPoint where, bool editable)
    : BBox(BRect(where.x, where.y, where.x + kWidth, where.y + kHeight), "InstallImage",
           B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
           B_FANCY_BORDER),
      fEditable(editable)
{
    // The texts run upwards in the bold face; their sizes are set per text.
    SetFont(be_bold_font, B_FONT_FAMILY_AND_STYLE);
}

InstallImage::~InstallImage() = default;

// Text rotated 90 degrees runs upwards from its start point, so the start goes w below the centred
// span. Example: with height 200 and width 80, (200 - 80) / 2 + 80 = 140, and the text spans from
// 140 up to 60.
float InstallImage::GetStringLocation(const char* text) const
{
    float w = StringWidth(text != nullptr ? text : "");
    float h = Frame().bottom - Frame().top;
    return (h - w) / 2 + w;
}

void InstallImage::SetText(LibString& text, float& position, const char* value, float size)
{
    text = value != nullptr ? value : "";
    // The size is set before measuring so the position fits the size DrawColumn later draws with;
    // it also leaves the view's font at that size.
    SetFontSize(size);
    position = GetStringLocation(text.String());
}

void InstallImage::SetAppName(const char* text)
{
    SetText(fAppName, fAppNamePos, text, 18);
}

void InstallImage::SetVersion(const char* text)
{
    SetText(fVersion, fVersionPos, text, 14);
}

void InstallImage::SetDate(const char* text)
{
    SetText(fDate, fDatePos, text, 14);
}

void InstallImage::SetCompany(const char* text)
{
    SetText(fCompany, fCompanyPos, text, 14);
}

void InstallImage::SetEmail(const char* text)
{
    SetText(fEmail, fEmailPos, text, 14);
}

void InstallImage::SetImage(BMessage& archive)
{
    fImage.reset();
    // An empty archive just clears the picture, and so does an archive that yields no valid
    // bitmap.
    if (!archive.IsEmpty()) {
        auto image = std::make_unique<BBitmap>(&archive);
        if (image->IsValid())
            fImage = std::move(image);
    }
    Invalidate();
}

void InstallImage::ProcessImage(entry_ref& ref)
{
    fImage.reset();
    LibString path;
    std::unique_ptr<BBitmap> image;
    // A failed path lookup and a failed decode both lead to the error below.
    if (LibGetFullPath(ref, path))
        image = BTranslationUtils::GetBitmap(path.String());
    if (image == nullptr) {
        LibError("Image file not current supported");
    } else {
        BRect bounds = image->Bounds();
        // Bounds are inclusive, so a 150 x 200 bitmap reports width 149 and height 199. Any other
        // size only triggers a warning; the picture is still used and drawn from the top-left
        // corner.
        if (bounds.Width() != kWidth - 1 || bounds.Height() != kHeight - 1)
            LibWarning("Image is not the correct size of %dx%d. You may use this image, but "
                       "it will appear in the installer as shown here.",
                       int(kWidth), int(kHeight));
        fImage = std::move(image);
        fShowImage = true;
    }
    // The window is told even when loading failed, since the old picture was already dropped.
    if (Window() != nullptr)
        Window()->PostMessage(kImageChangedMessage);
    Invalidate();
}

void InstallImage::MessageReceived(BMessage* message)
{
    if (message->what == B_SIMPLE_DATA || message->what == B_REFS_RECEIVED) {
        entry_ref ref;
        if (message->FindRef("refs", &ref) == B_OK) {
            ProcessImage(ref);
        } else {
            // A drop without a file ref clears the picture as well.
            fImage.reset();
            LibError("Image file not current supported");
            Invalidate();
        }
    }
    // Every message, handled here or not, still goes on to BBox.
    BBox::MessageReceived(message);
}

void InstallImage::DrawColumn(const LibString& text, float x, float position, float size)
{
    if (text.Length() == 0)
        return;
    // The view's own font, which places the texts, stays as it was.
    const BFont kept = Font();
    BFont font = *be_bold_font;
    font.SetSize(size);
    font.SetRotation(90);
    SetFont(&font, B_FONT_SIZE | B_FONT_ROTATION);
    DrawString(text.String(), BPoint(x, position));
    SetFont(&kept);
}

void InstallImage::Draw(BRect updateRect)
{
    if (fShowImage && fImage != nullptr) {
        // The picture is drawn unscaled at the box's origin.
        DrawBitmap(fImage.get(), BPoint(0, 0));
    } else {
        // Columns run from x 20 to 110, the name in blue and the rest in black.
        SetHighColor({0, 0, 255, 255});
        DrawColumn(fAppName, 20, fAppNamePos, 18);
        SetHighColor({0, 0, 0, 255});
        DrawColumn(fVersion, 50, fVersionPos, 14);
        DrawColumn(fDate, 70, fDatePos, 14);
        DrawColumn(fCompany, 90, fCompanyPos, 14);
        DrawColumn(fEmail, 110, fEmailPos, 14);
    }
    // BBox::Draw comes last so the border is drawn over the picture or the texts.
    BBox::Draw(updateRect);
}

void InstallImage::MouseDown(BPoint where)
{
    uint32 buttons = 0;
    GetMouse(nullptr, &buttons);
    // Only an editable box reacts to the tertiary button, which offers Remove; choosing it drops
    // the picture and returns to the texts.
    if (fEditable && (buttons & B_TERTIARY_MOUSE_BUTTON)) {
        BPopUpMenu menu("image");
        menu.AddItem(new BMenuItem("Remove", nullptr));
        if (menu.Go(ConvertToScreen(where)) != nullptr) {
            fImage.reset();
            fShowImage = false;
        }
        Invalidate();
        return;
    }
    // Any other click swaps between picture and texts; with no picture loaded, the texts still
    // show.
    fShowImage = !fShowImage;
    Invalidate();
}

void InstallImage::SetProduct(const BMessage& configuration)
{
    BMessage image;
    // A configuration without an image field passes an empty archive, which clears the picture.
    if (configuration.FindMessage(config::kAboutImage, &image) != B_OK)
        image = BMessage();
    SetImage(image);
    SetAppName(configuration.GetString(config::kAppName).c_str());
    SetVersion(configuration.GetString(config::kVersion).c_str());
    SetDate(configuration.GetString(config::kReleaseDate).c_str());
    SetCompany(configuration.GetString(config::kCompany).c_str());
    SetEmail(configuration.GetString(config::kSupportEmail).c_str());
}
