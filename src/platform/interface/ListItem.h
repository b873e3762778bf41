// BListItem: one row of a BListView, with its height, selection and outline state; the
// list draws it through DrawItem. BStringItem shows one text. Main thread.
#pragma once

#include "Rect.h"
#include "SupportDefs.h"

#include <string>

class BFont;
class BView;

class BListItem
{
public:
    explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BListItem();

    float Height() const { return fHeight; }
    float Width() const { return fWidth; }
    void SetHeight(float height) { fHeight = height; }
    void SetWidth(float width) { fWidth = width; }
    bool IsSelected() const { return fSelected; }
    void Select() { fSelected = true; }
    void Deselect() { fSelected = false; }
    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool enabled) { fEnabled = enabled; }
    uint32 OutlineLevel() const { return fLevel; }
    bool IsExpanded() const { return fExpanded; }

    // Draws the item into owner within frame (owner's coordinates).
    virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
    // Called when the item joins a list: sets width and height from the font.
    virtual void Update(BView* owner, const BFont* font);

private:
    float fHeight = 0;
    float fWidth = 0;
    bool fSelected = false;
    bool fEnabled = true;
    uint32 fLevel;
    bool fExpanded;
};

class BStringItem : public BListItem
{
public:
    explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);

    const char* Text() const { return fText.c_str(); }
    void SetText(const char* text) { fText = text != nullptr ? text : ""; }

    void DrawItem(BView* owner, BRect frame, bool complete = false) override;
    void Update(BView* owner, const BFont* font) override;

private:
    std::string fText;
    float fBaseline = 0;
};
