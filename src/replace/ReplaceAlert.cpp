/*
 * Asks whether an incoming entry should replace an existing one. ReplaceAlert reads both entries'
 * dates, size, kind, folder and version into a shared State before anything is shown. Go then
 * answers -1 when a stop is already requested, asks through the plain BAlert when there is no
 * display, or hands open and close steps to RunModal. The window builds the question, facts,
 * optional check box and two buttons, and answers the State once: 0 keeps the existing entry, 1
 * replaces it. The State is held by shared_ptr on both sides, and its window and box pointers are
 * cleared before the window quits.
 */
#include "ReplaceAlert.h"

#include "ModalAnswer.h"

#include "AppDefs.h"
#include "BitmapView.h"
#include "Button.h"
#include "CheckBox.h"
#include "Entry.h"
#include "LibFileDates.h"
#include "LibFileInfo.h"
#include "LibLocaleDateTime.h"
#include "LibPath.h"
#include "LibRect.h"
#include "LibStringView.h"
#include "LibWindow.h"
#include "MainThread.h"
#include "Path.h"
#include "ReplacePrompt.h"
#include "StopContext.h"
#include "StringView.h"
#include "TextView.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

// Shared between the caller of Go and the window. The answer goes through ModalAnswer's Finish and
// IsDone; this adds what the window needs to build itself and the check box's value.
struct ReplaceAlert::State : public ModalAnswer {
    // The box's state counts only until the dialog is answered.
    void SetApplyToAll(bool value)
    {
        if (IsDone())
            return;
        // The lock lets ApplyToAll be read by the asking side while the window may still write the
        // value.
        std::lock_guard<std::mutex> guard(fLock);
        applyToAll = value;
    }
    bool ApplyToAll()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return applyToAll;
    }

    bool applyToAll = false;

    // What the dialog shows; written before it is shown, then read only.
    std::string text;
    Facts existing, incoming;
    bool checkBox = false;
    // Labels for index 0 (Don't Replace) and 1 (Replace), the same indexes Choose passes as
    // answers.
    std::string buttons[2];

    // Main thread only.
    BWindow* window = nullptr;
    // Set only when the check box is offered. It is cleared together with window before the window
    // quits, so no late message reads a destroyed control.
    BCheckBox* box = nullptr;
};

namespace
{

constexpr float kWidth = 390;
constexpr float kTextLeft = 55;
constexpr float kTextTop = 12;
constexpr float kTextWidth = 325;
constexpr float kFirstLineHeight = 16;

const rgb_color kRed = {255, 0, 0, 255};
// Sent by the two buttons; MessageReceived turns them into answers 0 and 1.
constexpr uint32 kDontReplacePressed = FourCC("rpl0");
constexpr uint32 kReplacePressed = FourCC("rpl1");

// The grey stripe at the left with the warning sign.
class WarningStripe : public BView
{
public:
    explicit WarningStripe(BRect frame) : BView(frame, "warning_icon", B_FOLLOW_LEFT, B_WILL_DRAW)
    {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    }
    void Draw(BRect) override
    {
        SetHighColor({184, 184, 184, 255});
        // A 30-unit grey band down the left of the 52-unit stripe; the sign, from x 18 to 49,
        // overlaps its edge.
        FillRect(BRect(0, 0, 29, Bounds().bottom));
        // The sign fills a square of 32 at (18, 6): a yellow triangle, outlined, with a
        // bold mark two thirds of its height, centred a sixth below the square's middle.
        const float left = 18, top = 6, side = 32;
        // With these numbers the apex is at (34, 6) and the base runs from (18, 37) to (49, 37).
        BPoint apex(left + side / 2, top), right(left + side - 1, top + side - 1),
            base(left, top + side - 1);
        SetHighColor({255, 203, 0, 255});
        FillTriangle(apex, right, base);
        SetHighColor({0, 0, 0, 255});
        StrokeTriangle(apex, right, base);
        BFont mark = *be_bold_font;
        // 32 * 2 / 3 gives a font size of about 21.3.
        mark.SetSize(side * 2 / 3);
        SetFont(&mark, B_FONT_ALL);
        font_height height;
        mark.GetHeight(&height);
        // 6 + 32/6 + 16 is about 27.3. Adding half of ascent minus descent to it places the
        // baseline so the glyph is centred on that height.
        float middle = top + side / 6 + side / 2;
        DrawString("!", BPoint(left + (side - StringWidth("!")) / 2,
                               middle + (height.ascent - height.descent) / 2));
    }
};

// The alert's window: a modal dialog that answers the shared state once.
class ReplaceAlertWindow : public LibWindow
{
public:
    explicit ReplaceAlertWindow(std::shared_ptr<ReplaceAlert::State> state);

    // Gives the answer, then clears window and box so Go's close step and late toggles find
    // nothing to use, then quits.
    void Choose(int32 index)
    {
        fState->Finish(index);
        fState->window = nullptr;
        fState->box = nullptr;
        Quit();
    }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kApplyToAllToggled:
            // box is null once the dialog is answered, so a late toggle changes nothing.
            if (fState->box != nullptr)
                fState->SetApplyToAll(fState->box->Value() == B_CONTROL_ON);
            break;
        case kDontReplacePressed:
            Choose(0);
            break;
        case kReplacePressed:
            Choose(1);
            break;
        default:
            LibWindow::MessageReceived(message);
            break;
        }
    }

    void DispatchMessage(BMessage* message, BHandler* handler) override
    {
        // Single-key answers are caught before any view handles the key, so they work whatever has
        // focus. With Control or Command held, or for a multi-byte character, the key goes on to
        // normal dispatch.
        if (message->what == B_KEY_DOWN) {
            std::string bytes = message->GetString("bytes");
            int32 modifiers = message->GetInt32("modifiers");
            if (bytes.size() == 1 && (modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) == 0) {
                if (bytes[0] == 'd' || bytes[0] == 'D') {
                    Choose(0);
                    return;
                }
                if (bytes[0] == 'r' || bytes[0] == 'R') {
                    Choose(1);
                    return;
                }
            }
        }
        LibWindow::DispatchMessage(message, handler);
    }

    bool QuitRequested() override
    {
        // Closing the dialog keeps the existing entry.
        fState->Finish(0);
        // Cleared as in Choose, so Go's close step does not quit this window a second time.
        fState->window = nullptr;
        fState->box = nullptr;
        return true;
    }

private:
    // The question's text view, sized for the question and the facts below it; offset is
    // how much further down a long question moves the facts.
    BTextView* NewQuestionView(float& offset);
    // Both entries' icons and facts around "With", and the check box when offered.
    void AddFacts(BTextView* textView, float offset);
    // Adds six label and value rows of facts starting at top, each below the previous one; with
    // wideModified the modified value is 220 wide instead of 155.
    void AddRows(BView* parent, const char* prefix, const ReplaceAlert::Facts& facts, float top,
                 bool wideModified);
    // "Don't Replace" and "Replace" at the foot, right-aligned, Replace the default.
    void AddButtons(BView* background, float top);

    // Also held by Go's open and close steps, which keep it alive after the window is gone.
    std::shared_ptr<ReplaceAlert::State> fState;
};

void ReplaceAlertWindow::AddRows(BView* parent, const char* prefix,
                                 const ReplaceAlert::Facts& facts, float top, bool wideModified)
{
    // Each view is named prefix plus row name, as in to_version. AddFacts finds the last row by
    // that name, so renaming a row breaks the layout.
    struct Row {
        const char* name;
        const char* label;
        const std::string* value;
    } rows[] = {
        {"creation", "Created :", &facts.created}, {"modified", "Modified :", &facts.modified},
        {"size", "Size :", &facts.size},           {"kind", "Kind :", &facts.kind},
        {"path", "Path :", &facts.folder},         {"version", "Version :", &facts.version},
    };
    for (const Row& row : rows) {
        std::string base = std::string(prefix) + row.name;
        auto* label =
            new BStringView(LibRect(40, top, 45, 15), (base + "_label").c_str(), row.label);
        label->SetFontSize(10);
        label->SetHighColor(kRed);
        // The longest label ("Modified :") needs a little more than its 45 units; it may
        // take up to the value's column.
        float needed = std::ceil(label->StringWidth(row.label)) + 1;
        // needed is the text's width rounded up plus one. A label needing 48 grows to 48; one
        // needing 52 stops at 49, so it ends at 89, before the value column at 90.
        if (needed > label->Frame().Width())
            label->ResizeTo(std::min(needed, 49.0f), label->Frame().Height());
        parent->AddChild(label);
        float width = wideModified && std::string(row.name) == "modified" ? 220 : 155;
        BRect frame = LibRect(90, top, width, 15);
        // The folder path is set only after the view is attached, truncated at its beginning so
        // the end of a long path stays visible.
        if (std::string(row.name) == "path") {
            auto* value = new LibStringView(frame, base.c_str(), "");
            value->SetFontSize(10);
            parent->AddChild(value);
            value->SetTruncatedText(row.value->c_str(), B_TRUNCATE_BEGINNING);
            // Each row's top is the bottom of the value just added, so rows stack with no gap.
            top = value->Frame().bottom;
        } else {
            auto* value = new BStringView(frame, base.c_str(), row.value->c_str());
            value->SetFontSize(10);
            parent->AddChild(value);
            top = value->Frame().bottom;
        }
    }
}

ReplaceAlertWindow::ReplaceAlertWindow(std::shared_ptr<ReplaceAlert::State> state)
    // It floats above the installer without blocking it: Stop and the close box stay
    // usable while the question waits.
    : LibWindow(BRect(0, 0, kWidth - 1, 100), "ReplaceAlert", B_MODAL_WINDOW_LOOK,
                B_FLOATING_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
      fState(std::move(state))
{
    // The question's height decides the window's height, so the text view is built first and the
    // window resized to fit it.
    float offset = 0;
    BTextView* textView = NewQuestionView(offset);
    float buttonTop = kTextTop + textView->Frame().Height() + 12;
    // With no check box and a short question the text view is 16 + 220 = 236 high. buttonTop is
    // then 12 + 236 + 12 = 260, and the window 260 + 24 + 10 = 294 high.
    float height = buttonTop + 24 + 10;
    ResizeTo(kWidth - 1, height);

    BView* background =
        new BView(BRect(0, 0, kWidth - 1, height), "alert_view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(background);
    // The stripe is 52 wide and the text starts at x 55, so the two never overlap.
    background->AddChild(new WarningStripe(BRect(0, 0, 51, height)));
    background->AddChild(textView);
    AddFacts(textView, offset);
    AddButtons(background, buttonTop);
    // Titled as the program's other windows; tests and help find it by its name.
    SetTitle(ProgramTitle().c_str());
    SetName("ReplaceAlert");
}

BTextView* ReplaceAlertWindow::NewQuestionView(float& offset)
{
    // The text view holds the question; its first line is the alert's own, the facts
    // start below it, moved further down when a long name needs more lines.
    auto* textView = new BTextView(
        BRect(kTextLeft, kTextTop, kTextLeft + kTextWidth, kTextTop + 10), "text_view",
        BRect(0, 0, kTextWidth, 10), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
    textView->MakeEditable(false);
    textView->MakeSelectable(false);
    BFont font = *be_plain_font;
    font.SetSize(12);
    textView->SetFontAndColor(&font);
    textView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    textView->SetText(fState->text.c_str());
    // Measured after SetText, so the count reflects wrapping at 325 units wide.
    float textHeight = textView->CountLines() * textView->LineHeight();
    // Text up to 33 units high needs no shift; text 45 units high moves the facts down by 12.
    offset = std::max(0.0f, textHeight - 33);
    float extra = fState->checkBox ? 240 : 220;
    // 220 units hold both entries' facts; 20 more make room for the check box.
    textView->ResizeTo(kTextWidth, kFirstLineHeight + extra + offset);
    return textView;
}

void ReplaceAlertWindow::AddFacts(BTextView* textView, float offset)
{
    // The existing entry's icon sits 30 units below where its first fact row starts (35 plus
    // offset).
    textView->AddChild(
        new BitmapView(BPoint(0, 65 + offset), "to_image", fState->existing.path.c_str()));
    AddRows(textView, "to_", fState->existing, 35 + offset, false);
    // Relies on the name AddRows gives the last row.
    float withTop = textView->FindView("to_version")->Frame().bottom;
    auto* with = new BStringView(LibRect(0, withTop, 50, 15), "with", "With");
    with->SetFont(be_plain_font);
    with->SetFontSize(12);
    textView->AddChild(with);
    // The same 30-unit step below the rows' start as for the existing entry's icon.
    textView->AddChild(new BitmapView(BPoint(0, with->Frame().bottom + 30), "from_image",
                                      fState->incoming.path.c_str()));
    AddRows(textView, "from_", fState->incoming, with->Frame().bottom, true);
    if (fState->checkBox) {
        float top = textView->FindView("from_version")->Frame().bottom + 5;
        auto* box =
            new BCheckBox(LibRect(0, top, 200, 15), "future_collisions",
                          "Apply to all future collisions", new BMessage(kApplyToAllToggled));
        box->SetFontSize(10);
        textView->AddChild(box);
        // Kept so MessageReceived can read the box's value when kApplyToAllToggled arrives.
        fState->box = box;
    }
}

void ReplaceAlertWindow::AddButtons(BView* background, float top)
{
    const uint32 pressed[2] = {kDontReplacePressed, kReplacePressed};
    // Both buttons as wide as the wider label.
    BFont buttonFont = *be_plain_font;
    buttonFont.SetSize(12);
    // Each button is as wide as the wider label plus 24, and at least 75.
    float widest = std::max(buttonFont.StringWidth(fState->buttons[0].c_str()),
                            buttonFont.StringWidth(fState->buttons[1].c_str())) +
                   24;
    widest = std::max(widest, 75.0f);
    // Made left to right, so that Tab walks them in reading order.
    float left = kWidth - 11 - 2 * widest - 9;
    for (int32 i = 0; i <= 1; i++) {
        auto* button = new BButton(BRect(left, top, left + widest, top + 24),
                                   i == 1 ? "replace" : "dont_replace", fState->buttons[i].c_str(),
                                   new BMessage(pressed[i]));
        background->AddChild(button);
        // As the default button, Replace answers to Enter.
        if (i == 1)
            button->MakeDefault(true);
        left += widest + 9;
    }
}

// The window shows centred on the screen, clear of the installer's main button.
void Place(LibWindow* window)
{
    window->SetPosition(LibWindow::kCenter, nullptr);
    BWindow::KeepClearOfDefaultButtons(window);
}

} // namespace

// The BAlert base gets the same question, labels and d and r shortcuts; it is used when there is
// no display.
ReplaceAlert::ReplaceAlert(const BPath& incoming, const BPath& existing, bool checkBox)
    : BAlert("ReplaceAlert", "", "Don't Replace", "Replace", nullptr, B_WIDTH_FROM_WIDEST,
             B_WARNING_ALERT),
      fState(std::make_shared<State>())
{
    // A path with no value becomes an empty string rather than null.
    const char* existingPath = existing.Path() != nullptr ? existing.Path() : "";
    const char* incomingPath = incoming.Path() != nullptr ? incoming.Path() : "";
    std::string text = ReplaceQuestion(existing);
    SetText(text.c_str());
    SetShortcut(0, 'd');
    SetShortcut(1, 'r');
    fState->text = text;
    fState->checkBox = checkBox;
    fState->buttons[0] = ButtonLabel(0);
    fState->buttons[1] = ButtonLabel(1);
    // Facts are read here, before any window exists, so the window only reads State.
    fState->existing = ReadFacts(existingPath);
    fState->incoming = ReadFacts(incomingPath);
}

ReplaceAlert::~ReplaceAlert() = default;

ReplaceAlert::Facts ReplaceAlert::ReadFacts(const char* path)
{
    Facts facts;
    facts.path = path != nullptr ? path : "";
    LibLocaleDateTime format;
    format.SetFormat("W, M D Y");
    format.SetSeperator(", ");
    format.SetShowSeconds(true);
    facts.created = format.Format(LibCreationDate(facts.path.c_str(), true)).String();
    facts.modified = format.Format(LibLastModifiedDate(facts.path.c_str(), true)).String();
    LibString size;
    LibConvertBytes(LibEntrySize(facts.path.c_str(), true), size, 1);
    facts.size = size.String();
    entry_ref ref;
    // Zero-filled, so when no type is found the first byte stays zero and kind becomes Unknown.
    char kind[B_MIME_TYPE_LENGTH] = {};
    LibGetEntryRef(facts.path.c_str(), ref);
    LibGetMimeType(ref, kind, true);
    facts.kind = kind[0] != '\0' ? kind : "Unknown";
    LibString folder;
    // When no parent path is found, folder stays empty and the Path row shows nothing.
    if (LibGetParentPath(facts.path.c_str(), folder))
        facts.folder = folder.String();
    facts.version = LibGetAppVersion(facts.path.c_str()).String();
    return facts;
}

bool ReplaceAlert::ApplyToAll() const
{
    // False whenever no check box was offered, whatever the state holds.
    return fState->checkBox && fState->ApplyToAll();
}

int32 ReplaceAlert::Go()
{
    // This copy goes into both steps, keeping the state alive for as long as RunModal and the
    // window need it.
    std::shared_ptr<State> state = fState;
    StopContext* stop = StopContext::Current();
    // A stop already requested answers -1 without showing anything.
    if (stop != nullptr && stop->IsStopRequested())
        return -1;
    if (!MainThread::HasDisplay())
        return BAlert::Go() == 1 ? 1 : 0;
    auto open = [state] {
        // If the answer is already given before the window opens, no window is made.
        if (state->IsDone())
            return;
        auto* window = new ReplaceAlertWindow(state);
        state->window = window;
        Place(window);
        window->Show();
    };
    auto close = [state] {
        // Does nothing once Choose or QuitRequested has cleared window. Otherwise it clears both
        // pointers before Quit, so nothing later reaches the quitting window.
        if (state->window != nullptr) {
            BWindow* window = state->window;
            state->window = nullptr;
            state->box = nullptr;
            window->Quit();
        }
    };
    return RunModal(state, open, close, stop);
}
