#include "FltkAlertPresenter.h"

#include "ModalAnswer.h"

#include "Alert.h"
#include "ConsoleAlertPresenter.h"
#include "GuiScale.h"
#include "MainThread.h"
#include "StopContext.h"
#include "Window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>

struct FltkAlertPresenter::Request : public ModalAnswer {
    explicit Request(const BAlert& a) : alert(a) {}

    BAlert alert;
    Fl_Window* dialog = nullptr; // main thread only
};

namespace
{

constexpr float kWidth = 310;
constexpr float kFontSize = 12;
constexpr float kButtonHeight = 24;
constexpr float kMaxWidth = 640;
constexpr int kComfortableLines = 8;

// The number of lines the text takes in the current font at the width (pixels), wrapped
// at blanks, and between characters where one word is wider than the line.
int WrappedLines(const std::string& text, int width)
{
    width = std::max(width, 1);
    int lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        lines++;
        double used = 0;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t wordEnd = paragraph.find(' ', i);
            if (wordEnd == std::string::npos)
                wordEnd = paragraph.size();
            double word = fl_width(paragraph.c_str() + i, int(wordEnd - i));
            double blank = used > 0 ? fl_width(" ") : 0;
            if (used > 0 && used + blank + word > width) {
                lines++;
                used = 0;
                blank = 0;
            }
            if (word > width) {
                // Character by character.
                for (size_t c = i; c < wordEnd;) {
                    int length = std::max(1, fl_utf8len1(paragraph[c]));
                    double glyph = fl_width(paragraph.c_str() + c, length);
                    if (used + glyph > width && used > 0) {
                        lines++;
                        used = 0;
                    }
                    used += glyph;
                    c += length;
                }
            } else {
                used += blank + word;
            }
            i = wordEnd + 1;
        }
        start = end + 1;
    }
    return std::max(lines, 1);
}

// The kind's icon, drawn in the alert's left stripe.
class AlertIcon : public Fl_Widget
{
public:
    AlertIcon(int x, int y, int size, alert_type type) : Fl_Widget(x, y, size, size), fType(type) {}

    void draw() override
    {
        int s = w();
        Fl_Color fill = FL_BLUE;
        const char* mark = "i";
        switch (fType) {
        case B_IDEA_ALERT:
            fill = fl_rgb_color(255, 203, 0);
            mark = "!";
            break;
        case B_WARNING_ALERT:
            fill = fl_rgb_color(255, 203, 0);
            mark = "!";
            break;
        case B_STOP_ALERT:
            fill = fl_rgb_color(203, 0, 0);
            mark = "X";
            break;
        default:
            fill = fl_rgb_color(0, 102, 203);
            break;
        }
        fl_color(fill);
        if (fType == B_WARNING_ALERT) {
            fl_polygon(x() + s / 2, y(), x() + s - 1, y() + s - 1, x(), y() + s - 1);
            fl_color(FL_BLACK);
            fl_loop(x() + s / 2, y(), x() + s - 1, y() + s - 1, x(), y() + s - 1);
        } else {
            fl_pie(x(), y(), s, s, 0, 360);
            fl_color(FL_BLACK);
            fl_arc(x(), y(), s, s, 0, 360);
        }
        fl_color(fType == B_WARNING_ALERT || fType == B_IDEA_ALERT ? FL_BLACK : FL_WHITE);
        fl_font(FL_HELVETICA_BOLD, s * 2 / 3);
        fl_draw(mark, x(), y() + s / 8, s, s, FL_ALIGN_CENTER);
    }

private:
    alert_type fType;
};

// The alert's buttons' widths in pixels, by the alert's width rule.
std::vector<int> ButtonWidths(const BAlert& alert)
{
    fl_font(FL_HELVETICA, ScaledFontSize(kFontSize));
    std::vector<int> widths;
    int widest = 0;
    for (int32 i = 0; i < alert.CountButtons(); i++) {
        int w = int(fl_width(alert.ButtonLabel(i).c_str())) + Scaled(24);
        // The default button also holds the Return glyph, as wide as the button is high.
        if (i == alert.DefaultButton())
            w += Scaled(kButtonHeight);
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    for (int& w : widths) {
        switch (alert.ButtonWidth()) {
        case B_WIDTH_FROM_WIDEST:
            w = std::max(widest, Scaled(75));
            break;
        case B_WIDTH_FROM_LABEL:
            w = std::max(w, Scaled(40));
            break;
        default:
            w = std::max(w, Scaled(75));
            break;
        }
    }
    return widths;
}

// Where the dialog's parts go, in pixels.
struct AlertLayout {
    bool icon = false;
    int margin = 0, spacing = 0, textLeft = 0, top = 0;
    int width = 0, height = 0;
    int textWidth = 0, textHeight = 0, buttonTop = 0;
    // Whether the text needs a scroll bar, and its width.
    bool scrolls = false;
    int scrollBar = 0;
};

// The layout for the alert with buttons that wide on a screen that high: the row of
// buttons may ask for a wider dialog; the text makes it wider before it grows taller, and
// never beyond the screen (what does not fit scrolls).
AlertLayout LayOut(const BAlert& alert, const std::vector<int>& widths, int screenWidth,
                   int screenHeight)
{
    AlertLayout layout;
    layout.icon = alert.Type() != B_EMPTY_ALERT;
    layout.margin = Scaled(10);
    layout.spacing = Scaled(9);
    layout.textLeft = layout.icon ? Scaled(55) : layout.margin;
    layout.top = Scaled(12);
    layout.scrollBar = Scaled(14);
    int rowWidth = 0;
    for (int w : widths)
        rowWidth += w + layout.spacing;
    int width =
        std::max(Scaled(kWidth), layout.textLeft + rowWidth - layout.spacing + layout.margin);

    fl_font(FL_HELVETICA, ScaledFontSize(kFontSize));
    int lineHeight = fl_height() + 1;
    int maxWidth = std::max(width, std::min(screenWidth * 3 / 5, Scaled(kMaxWidth)));
    int slack = Scaled(8); // the display's own margins
    auto linesAt = [&](int w) {
        return WrappedLines(alert.Text(),
                            w - layout.textLeft - layout.margin - slack - layout.scrollBar);
    };
    int lines = linesAt(width);
    while (lines > kComfortableLines && width < maxWidth) {
        width = std::min(maxWidth, width + Scaled(40));
        lines = linesAt(width);
    }
    layout.width = width;
    layout.textWidth = width - layout.textLeft - layout.margin;
    int textHeight = std::max(lines * lineHeight + slack, Scaled(16));
    int chrome = layout.top + Scaled(12) + Scaled(kButtonHeight) + layout.margin;
    int maxHeight = std::max(Scaled(120), screenHeight - Scaled(60));
    // A text that fits shows no scroll bar: none is made room for.
    layout.scrolls = textHeight > maxHeight - chrome;
    layout.textHeight = std::min(textHeight, maxHeight - chrome);
    layout.buttonTop =
        std::max(layout.top + layout.textHeight, layout.icon ? Scaled(6 + 32) : 0) + Scaled(12);
    layout.height = layout.buttonTop + Scaled(kButtonHeight) + layout.margin;
    return layout;
}

// The dialog: answers its request once, through a button, a shortcut or closing.
class AlertDialog : public Fl_Double_Window
{
public:
    using Done = std::function<void(int32)>;

    // A dialog asked for by a worker does not block the other windows: the user may still
    // stop the work or close its window while it waits.
    AlertDialog(const BAlert& alert, bool blocking, Done done)
        : Fl_Double_Window(10, 10, "Alert"), fAlert(alert), fDone(std::move(done))
    {
        copy_label(alert.Title().c_str());
        color(fl_rgb_color(216, 216, 216));
        std::vector<int> widths = ButtonWidths(alert);
        int sx = 0, sy = 0, sw = 0, sh = 0;
        Fl::screen_xywh(sx, sy, sw, sh, 0);
        AlertLayout layout = LayOut(alert, widths, sw, sh);
        size(layout.width, layout.height);

        begin();
        if (layout.icon) {
            Fl_Box* stripe = new Fl_Box(0, 0, Scaled(30), layout.height);
            stripe->box(FL_FLAT_BOX);
            stripe->color(fl_rgb_color(184, 184, 184));
            new AlertIcon(Scaled(18), Scaled(6), Scaled(32), alert.Type());
        }
        AddText(layout);
        AddButtons(layout, widths);
        end();
        if (blocking)
            set_modal();
        else
            set_non_modal();
        callback(Closed);
        position(sx + (sw - layout.width) / 2, sy + (sh - layout.height) / 4);
    }

    // The text, which can be selected and copied (Ctrl-C).
    void AddText(const AlertLayout& layout)
    {
        fBuffer = std::make_unique<Fl_Text_Buffer>();
        fBuffer->text(fAlert.Text().c_str());
        auto* text = new Fl_Text_Display(layout.textLeft - Scaled(4), layout.top - Scaled(2),
                                         layout.textWidth + Scaled(4), layout.textHeight);
        text->buffer(fBuffer.get());
        text->box(FL_FLAT_BOX);
        text->color(fl_rgb_color(216, 216, 216));
        text->selection_color(FL_SELECTION_COLOR);
        text->textfont(FL_HELVETICA);
        text->textsize(ScaledFontSize(kFontSize));
        text->scrollbar_width(layout.scrolls ? layout.scrollBar : 0);
        text->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
        text->hide_cursor();
        text->copy_label(fAlert.Text().c_str());
        text->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
        text->labeltype(FL_NO_LABEL);
        fText = text;
    }

    // The buttons, right-aligned in the alert's order; the default one answers Return.
    void AddButtons(const AlertLayout& layout, const std::vector<int>& widths)
    {
        int right = layout.width - layout.margin;
        for (int32 i = fAlert.CountButtons() - 1; i >= 0; i--) {
            int w = widths[size_t(i)];
            right -= w;
            bool last = i == fAlert.DefaultButton();
            Fl_Button* button =
                last ? new Fl_Return_Button(right, layout.buttonTop, w, Scaled(kButtonHeight))
                     : new Fl_Button(right, layout.buttonTop, w, Scaled(kButtonHeight));
            button->copy_label(fAlert.ButtonLabel(i).c_str());
            button->labelsize(ScaledFontSize(kFontSize));
            button->callback(Pressed, reinterpret_cast<void*>(intptr_t(i)));
            right -= layout.spacing;
        }
    }

    // Main thread, before the dialog shows: centred over the window it belongs to (the
    // program's front window that is no alert), clear of other alerts and of the windows'
    // default buttons, and transient for that window.
    void PlaceOver(Fl_Window* owner)
    {
        if (owner != nullptr) {
            int sx = 0, sy = 0, sw = 0, sh = 0;
            Fl::screen_xywh(sx, sy, sw, sh, owner->x(), owner->y(), owner->w(), owner->h());
            int x = owner->x() + (owner->w() - w()) / 2;
            int y = owner->y() + (owner->h() - h()) / 2;
            // A second alert over the same window goes a step down and right.
            for (bool moved = true; moved;) {
                moved = false;
                for (Fl_Window* other = Fl::first_window(); other != nullptr;
                     other = Fl::next_window(other)) {
                    if (other != this && dynamic_cast<AlertDialog*>(other) != nullptr &&
                        other->x() == x && other->y() == y) {
                        x += Scaled(24);
                        y += Scaled(24);
                        moved = true;
                    }
                }
            }
            x = std::max(sx, std::min(x, sx + sw - w()));
            y = std::max(sy, std::min(y, sy + sh - h()));
            position(x, y);
            // The toolkit makes a dialog transient for its first window when it shows.
            Fl::first_window(owner);
            // Task bars name an untitled alert after its window.
            if ((label() == nullptr || *label() == '\0') && owner->label() != nullptr)
                copy_label(owner->label());
        }
        BWindow::KeepClearOfDefaultButtons(this);
    }

    int handle(int event) override
    {
        if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_length() == 1) {
            int key = std::tolower(static_cast<unsigned char>(Fl::event_text()[0]));
            for (int32 i = 0; i < fAlert.CountButtons(); i++) {
                char shortcut = fAlert.Shortcut(i);
                if (shortcut != 0 && std::tolower(static_cast<unsigned char>(shortcut)) == key) {
                    Choose(i);
                    return 1;
                }
            }
        }
        return Fl_Double_Window::handle(event);
    }

    void Choose(int32 index)
    {
        if (fDone) {
            Done done = std::move(fDone);
            fDone = nullptr;
            done(index);
        }
    }

private:
    static void Pressed(Fl_Widget* button, void* data)
    {
        static_cast<AlertDialog*>(button->window())->Choose(int32(intptr_t(data)));
    }
    static void Closed(Fl_Widget* window, void*) { static_cast<AlertDialog*>(window)->Choose(0); }

public:
    ~AlertDialog() override
    {
        // The text display lets go of its buffer before the buffer goes.
        clear();
    }

    // The text as shown, for whoever needs to read it back.
    Fl_Text_Display* TextDisplay() const { return fText; }

private:
    BAlert fAlert;
    Done fDone;
    std::unique_ptr<Fl_Text_Buffer> fBuffer;
    Fl_Text_Display* fText = nullptr;
};

// Main thread: the window an alert shown now belongs to: the program's front window that
// is neither an alert nor a borderless one (a tip); null when none is shown.
Fl_Window* OwnerWindow()
{
    for (Fl_Window* window = Fl::first_window(); window != nullptr;
         window = Fl::next_window(window)) {
        if (dynamic_cast<AlertDialog*>(window) == nullptr && window->shown() && window->visible() &&
            window->border() && window->parent() == nullptr)
            return window;
    }
    return nullptr;
}

// Main thread: takes the dialog off the screen; the toolkit frees it when safe.
void CloseDialog(FltkAlertPresenter::Request& request)
{
    if (request.dialog == nullptr)
        return;
    request.dialog->hide();
    Fl::delete_widget(request.dialog);
    request.dialog = nullptr;
}

} // namespace

FltkAlertPresenter::FltkAlertPresenter() : fAlive(std::make_shared<bool>(true))
{
    std::weak_ptr<bool> alive = fAlive;
    MainThread::AddShutdownHook([this, alive] {
        if (alive.lock() == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(fLock);
            fShutDown = true;
        }
        CloseAll();
    });
}

FltkAlertPresenter::~FltkAlertPresenter()
{
    fAlive.reset();
    std::lock_guard<std::mutex> lock(fLock);
    for (auto& request : fOpen)
        request->Finish(-1);
}

int32 FltkAlertPresenter::Present(const BAlert& alert, StopContext* stop)
{
    if (!MainThread::HasDisplay()) {
        static ConsoleAlertPresenter sFallback;
        return sFallback.Present(alert, stop);
    }
    auto request = std::make_shared<Request>(alert);
    std::weak_ptr<bool> alive = fAlive;
    auto close = [this, alive, request] {
        if (alive.lock() == nullptr)
            return;
        CloseDialog(*request);
        std::lock_guard<std::mutex> lock(fLock);
        fOpen.erase(std::remove(fOpen.begin(), fOpen.end(), request), fOpen.end());
    };
    bool blocking = MainThread::IsMainThread();
    auto open = [alive, request, close, blocking] {
        if (alive.lock() == nullptr || request->IsDone())
            return;
        auto dialog = new AlertDialog(request->alert, blocking, [request, close](int32 index) {
            request->Finish(index);
            close();
        });
        request->dialog = dialog;
        dialog->PlaceOver(OwnerWindow());
        dialog->show();
    };
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fShutDown)
            return -1;
        fOpen.push_back(request);
    }
    return RunModal(request, open, close, stop);
}

void FltkAlertPresenter::CloseAll()
{
    std::vector<std::shared_ptr<Request>> open;
    {
        std::lock_guard<std::mutex> lock(fLock);
        open.swap(fOpen);
    }
    for (auto& request : open) {
        request->Finish(-1);
        CloseDialog(*request);
    }
}

int32 FltkAlertPresenter::CountOpen() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return int32(fOpen.size());
}
