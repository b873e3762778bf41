/*
 * Turns a worker's status text and byte progress into 'isud' messages for the sender, and turns
 * such a message back into display text. Show stores the text and clears the remembered
 * percentage, so the next Progress call sends; Progress then repeats that text with byte counts
 * whenever the whole percentage changes.
 */
#include "StatusLine.h"

#include "StopContext.h"

#include <algorithm>

namespace
{

// Cuts text to at most maxBytes without splitting a UTF-8 character.
void CutAtCharacter(std::string* text, size_t maxBytes)
{
    if (text->size() <= maxBytes)
        return;
    size_t end = maxBytes;
    // Backs over UTF-8 continuation bytes (10xxxxxx) so the cut lands just before a lead byte.
    while (end > 0 && (uint8((*text)[end]) & 0xC0) == 0x80)
        end--;
    text->resize(end);
}

} // namespace

void StatusLine::Show(std::string text)
{
    CutAtCharacter(&text, 99);
    fText = text;
    fPercent = -1;
    BMessage message(kStatusMessage);
    message.AddString("message", text.c_str());
    fSender(message);
}

void StatusLine::Progress(uint64 done, uint64 total)
{
    StopContext::Checkpoint();
    if (total == 0)
        return;
    done = std::min(done, total);
    // Example: 150 of 1000 bytes gives 15; clamping done keeps it at most 100.
    int32 percent = int32(done * 100 / total);
    if (percent == fPercent)
        return;
    BMessage message(kStatusMessage);
    message.AddString("message", fText.c_str());
    message.AddInt64(kStatusBytesDone, int64(done));
    message.AddInt64(kStatusBytesTotal, int64(total));
    // Remembered only after delivery, so an undelivered update is tried again.
    if (fSender(message))
        fPercent = percent;
}

std::string StatusLineText(const BMessage& message)
{
    std::string text = message.GetString("message");
    int64 done = 0;
    int64 total = 0;
    if (message.FindInt64(kStatusBytesDone, &done) == B_OK &&
        message.FindInt64(kStatusBytesTotal, &total) == B_OK && total > 0 && done >= 0) {
        int64 percent = std::min<int64>(done, total) * 100 / total;
        text += " " + std::to_string(percent) + "%";
    }
    return text;
}
