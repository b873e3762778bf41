// InstallImage: the 150 x 200 product panel. It shows the product image, or the
// product's name, version, date, company and support address running upwards in five
// columns; a click flips between the two. In editing mode the tertiary button offers
// "Remove" for the image. A dropped image file (a message with "refs") replaces the
// image. Main thread.
#pragma once

#include "Box.h"
#include "LibString.h"

#include <memory>

class BBitmap;
struct entry_ref;

constexpr uint32 kImageChangedMessage = FourCC("vqia");

class InstallImage : public BBox
{
public:
    InstallImage(BPoint where, bool editable);
    ~InstallImage() override;

    void SetAppName(const char* text);
    void SetVersion(const char* text);
    void SetDate(const char* text);
    void SetCompany(const char* text);
    void SetEmail(const char* text);
    // The baseline start that centres the text vertically in the current font.
    float GetStringLocation(const char* text) const;

    // Rebuilds the image from the archive (an empty message: no image) and redraws.
    void SetImage(BMessage& archive);
    // The product as a configuration describes it: about_image (none when missing) and the
    // name, version, release date, company and support address.
    void SetProduct(const BMessage& configuration);
    // Loads an image file as the product image; tells the user when it cannot be read or
    // is not 150 x 200.
    void ProcessImage(entry_ref& ref);

    const BBitmap* Image() const { return fImage.get(); }
    bool ShowsImage() const { return fShowImage && fImage != nullptr; }
    const char* AppName() const { return fAppName.String(); }

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;

private:
    void SetText(LibString& text, float& position, const char* value, float size);
    void DrawColumn(const LibString& text, float x, float position, float size);

    bool fEditable;
    std::unique_ptr<BBitmap> fImage;
    bool fShowImage = true;
    float fAppNamePos = 0, fVersionPos = 0, fDatePos = 0, fCompanyPos = 0, fEmailPos = 0;
    LibString fAppName, fVersion, fDate, fCompany, fEmail;
};
