/*
 * Shows read-only text that scrolls. Wrap splits the text into (offset, length) lines that fit the
 * text rectangle's width and caches them by that width. Any change of text, rectangle or font
 * resets fWrappedWidth to -1 and calls ContentsChanged. CountLines, LineAt, DataHeight and Draw
 * all wrap first, so the lines are rebuilt on the next use. Draw shows only the lines inside the
 * scrolled area, and KeyDown turns navigation keys into scrolls.
 */
#include "TextView.h"

#include <FL/fl_draw.H>

#include <algorithm>

namespace
{

// A byte starts a UTF-8 character unless it is a continuation byte (10xxxxxx). The end of the
// string also counts as a start, so scans stop there.
bool IsLead(const std::string& text, size_t i)
{
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

// Moves from one character start to the next; a two-byte character at i gives i + 2. Callers pass
// i below the text size, so the result is at most that size.
size_t NextChar(const std::string& text, size_t i)
{
    i++;
    while (!IsLead(text, i))
        i++;
    return i;
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : ScrollableView(frame, name, resizingMode, flags), fTextRect(textRect)
{
    SetViewColor({255, 255, 255, 255});
}

void BTextView::SetText(const char* text)
{
    fText = text != nullptr ? text : "";
    fWrappedWidth = -1;
    // The view returns to the top before ContentsChanged so new text starts at its first line.
    ScrollTo(BPoint(0, 0));
    ContentsChanged();
}

void BTextView::SetTextRect(BRect rect)
{
    fTextRect = rect;
    fWrappedWidth = -1;
    ContentsChanged();
}

void BTextView::SetFontAndColor(const BFont* font, uint32 properties, const rgb_color* color)
{
    if (font != nullptr)
        SetFont(font, properties);
    if (color != nullptr)
        fColor = *color;
    fWrappedWidth = -1;
    ContentsChanged();
}

float BTextView::LineHeight() const
{
    font_height height;
    Font().GetHeight(&height);
    // The extra unit is a gap between lines.
    return height.ascent + height.descent + 1;
}

void BTextView::Wrap() const
{
    // The width is at least 1, so an empty or inverted rectangle still wraps, one character per
    // line.
    float width = std::max(1.0f, fTextRect.Width());
    if (width == fWrappedWidth)
        return;
    fWrappedWidth = width;
    fLines.clear();
    // The toolkit measures with its current font, so that font is set from the view's font first.
    // measure rounds pixels to the nearest whole number and converts them to layout units.
    fl_font(Font().FlFont(), Font().FlSize());
    auto measure = [&](size_t from, size_t to) {
        return Unscaled(int(fl_width(fText.c_str() + from, int(to - from)) + 0.5));
    };
    size_t start = 0;
    // The <= test gives text ending in a newline an empty last line, and gives empty text one
    // empty line.
    while (start <= fText.size()) {
        size_t end = fText.find('\n', start);
        if (end == std::string::npos)
            end = fText.size();
        // An empty paragraph still takes one line.
        if (start == end)
            fLines.emplace_back(start, 0);
        // Greedy filling of one paragraph: a line ends before the word that overflows,
        // and a word wider than a line is cut between characters.
        size_t lineStart = start;
        while (lineStart < end) {
            size_t lineEnd = lineStart;
            size_t pos = lineStart;
            while (pos < end) {
                size_t wordEnd = pos;
                while (wordEnd < end && fText[wordEnd] != ' ')
                    wordEnd++;
                // No line of a view is wider than a few hundred characters.
                if (wordEnd - lineStart > 1024 || measure(lineStart, wordEnd) > width)
                    break;
                // The line grows by whole words and its length ends at the last word, so the
                // spaces at a break are not part of the line.
                lineEnd = wordEnd;
                pos = wordEnd;
                while (pos < end && fText[pos] == ' ')
                    pos++;
            }
            // When even the first word does not fit, characters are taken one by one until the
            // next would overflow, with at least one taken so the loop moves on. For example,
            // width 50 and characters 12 wide each take 4.
            if (lineEnd == lineStart) {
                size_t cut = NextChar(fText, lineStart);
                float used = measure(lineStart, cut);
                while (cut < end && fText[cut] != ' ') {
                    size_t next = NextChar(fText, cut);
                    used += measure(cut, next);
                    if (used > width)
                        break;
                    cut = next;
                }
                lineEnd = std::min(cut, end);
                pos = lineEnd;
            }
            fLines.emplace_back(lineStart, lineEnd - lineStart);
            // The spaces at the break are skipped so the next line starts on a word.
            lineStart = pos;
            while (lineStart < end && fText[lineStart] == ' ')
                lineStart++;
        }
        // The next paragraph starts past the newline; at the end of the text this passes the size
        // and ends the loop.
        start = end + 1;
    }
}

int32 BTextView::CountLines() const
{
    Wrap();
    return int32(fLines.size());
}

std::string BTextView::LineAt(int32 index) const
{
    Wrap();
    // An index outside the lines gives an empty string.
    if (index < 0 || index >= int32(fLines.size()))
        return {};
    return fText.substr(fLines[index].first, fLines[index].second);
}

float BTextView::DataHeight() const
{
    if (fText.empty())
        return 0;
    // The height is the top margin, all lines and 2 units below. Empty text has no height, which
    // leaves the bar's range empty.
    return fTextRect.top + CountLines() * LineHeight() + 2;
}

void BTextView::Draw(BRect)
{
    Wrap();
    float lineHeight = LineHeight();
    font_height height;
    Font().GetHeight(&height);
    float offset = ScrollOffset();
    float visibleBottom = offset + Bounds().Height() + 1;
    SetHighColor(fColor);
    // The first line drawn is the one at the scroll offset, minus one to cover a partly shown
    // line, and never below 0. For example, offset 100, text top 4 and line height 16 give 6 − 1 =
    // 5.
    int32 first = std::max(0, int32((offset - fTextRect.top) / lineHeight) - 1);
    for (int32 i = first; i < int32(fLines.size()); i++) {
        float top = fTextRect.top + i * lineHeight;
        // Drawing stops once a line starts below the view's bottom.
        if (top > visibleBottom)
            break;
        std::string line = fText.substr(fLines[i].first, fLines[i].second);
        // Content y becomes view y by subtracting the offset; the baseline is the line's top plus
        // the ascent.
        DrawString(line.c_str(), BPoint(fTextRect.left, top + height.ascent - offset));
    }
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes < 1)
        return;
    // A page keeps one line of the old view in sight; a view 200 tall with 16-unit lines pages by
    // 185.
    float page = Bounds().Height() + 1 - LineHeight();
    switch (bytes[0]) {
    case B_UP_ARROW:
        ScrollBy(-LineHeight());
        break;
    case B_DOWN_ARROW:
        ScrollBy(LineHeight());
        break;
    case B_PAGE_UP:
        ScrollBy(-page);
        break;
    case B_PAGE_DOWN:
    case B_SPACE:
        ScrollBy(page);
        break;
    case B_HOME:
        ScrollTo(BPoint(0, 0));
        break;
    case B_END:
        // DataHeight is past the limit, so ScrollTo clamps it to the last full view.
        ScrollTo(BPoint(0, DataHeight()));
        break;
    default:
        break;
    }
}
