#include "InstallImage.h"

#include "Configuration.h"

#include "AppDefs.h"
#include "Bitmap.h"
#include "GuiScale.h"
#include "LibAlert.h"
#include "LibPath.h"
#include "Path.h"
#include "Window.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace
{
constexpr float kWidth = 150;
constexpr float kHeight = 200;
} // namespace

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

float InstallImage::GetStringLocation(const char* text) const
{
    float w = StringWidth(text != nullptr ? text : "");
    float h = Frame().bottom - Frame().top;
    return (h - w) / 2 + w;
}

void InstallImage::SetText(LibString& text, float& position, const char* value, float size)
{
    text = value != nullptr ? value : "";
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
    if (!archive.IsEmpty()) {
        auto image = std::make_unique<BBitmap>(&archive);
        if (image->IsValid())
            fImage = std::move(image);
    }
    Invalidate();
}

void InstallImage::GetImage(BMessage& out) const
{
    if (fImage != nullptr)
        fImage->Archive(&out);
}

void InstallImage::ClearImage()
{
    fImage.reset();
}

void InstallImage::ProcessImage(entry_ref& ref)
{
    fImage.reset();
    LibString path;
    Fl_Shared_Image* loaded = nullptr;
    if (LibGetFullPath(ref, path)) {
        fl_register_images();
        loaded = Fl_Shared_Image::get(path.String());
    }
    if (loaded == nullptr || loaded->w() <= 0 || loaded->h() <= 0 || loaded->d() < 1 ||
        loaded->count() != 1 || loaded->data() == nullptr) {
        if (loaded != nullptr)
            loaded->release();
        LibError("Image file not current supported");
    } else {
        int w = loaded->w(), h = loaded->h(), d = loaded->d();
        int rowBytes = loaded->ld() != 0 ? loaded->ld() : w * d;
        auto image = std::make_unique<BBitmap>(BRect(0, 0, w - 1, h - 1), B_RGBA32);
        if (image->IsValid()) {
            const uchar* data = reinterpret_cast<const uchar*>(loaded->data()[0]);
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    const uchar* p = data + y * rowBytes + x * d;
                    uint8 r = p[0], g = d >= 3 ? p[1] : p[0], b = d >= 3 ? p[2] : p[0];
                    uint8 a = d == 4 ? p[3] : d == 2 ? p[1] : 255;
                    uint8* out = image->Bits() + y * image->BytesPerRow() + x * 4;
                    out[0] = b;
                    out[1] = g;
                    out[2] = r;
                    out[3] = a;
                }
            }
            BRect bounds = image->Bounds();
            if (bounds.Width() != kWidth - 1 || bounds.Height() != kHeight - 1)
                LibWarning("Image is not the correct size of %dx%d. You may use this image, but "
                           "it will appear in the installer as shown here.",
                           int(kWidth), int(kHeight));
            fImage = std::move(image);
        }
        loaded->release();
        fShowImage = true;
    }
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
            fImage.reset();
            LibError("Image file not current supported");
            Invalidate();
        }
    }
    BBox::MessageReceived(message);
}

void InstallImage::DrawColumn(const LibString& text, float x, float position, float size)
{
    if (text.Length() == 0)
        return;
    BPoint at = ConvertToWindow(BPoint(x, position));
    fl_font(GuiFont(true), ScaledFontSize(size));
    rgb_color high = HighColor();
    fl_color(fl_rgb_color(high.red, high.green, high.blue));
    fl_draw(90, text.String(), Scaled(at.x), Scaled(at.y));
}

void InstallImage::Draw(BRect updateRect)
{
    if (fShowImage && fImage != nullptr) {
        DrawBitmap(fImage.get(), BPoint(0, 0));
    } else {
        SetHighColor({0, 0, 255, 255});
        DrawColumn(fAppName, 20, fAppNamePos, 18);
        SetHighColor({0, 0, 0, 255});
        DrawColumn(fVersion, 50, fVersionPos, 14);
        DrawColumn(fDate, 70, fDatePos, 14);
        DrawColumn(fCompany, 90, fCompanyPos, 14);
        DrawColumn(fEmail, 110, fEmailPos, 14);
    }
    BBox::Draw(updateRect);
}

void InstallImage::MouseDown(BPoint)
{
    if (fEditable && Fl::event_button() == FL_MIDDLE_MOUSE) {
        Fl_Menu_Item items[2] = {};
        items[0].text = "Remove";
        const Fl_Menu_Item* chosen = items->popup(Fl::event_x(), Fl::event_y());
        if (chosen != nullptr) {
            fImage.reset();
            fShowImage = false;
        }
        Invalidate();
        return;
    }
    fShowImage = !fShowImage;
    Invalidate();
}

void InstallImage::SetProduct(const BMessage& configuration)
{
    BMessage image;
    if (configuration.FindMessage(config::kAboutImage, &image) != B_OK)
        image = BMessage();
    SetImage(image);
    SetAppName(configuration.GetString(config::kAppName).c_str());
    SetVersion(configuration.GetString(config::kVersion).c_str());
    SetDate(configuration.GetString(config::kReleaseDate).c_str());
    SetCompany(configuration.GetString(config::kCompany).c_str());
    SetEmail(configuration.GetString(config::kSupportEmail).c_str());
}
