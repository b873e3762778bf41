// StatusLine: the 'isud' messages of a run, the last text and the progress reported with
// it. The sender given at construction delivers a message to the front end, or answers
// false when there is none. Worker thread.
#pragma once

#include "Message.h"

#include <functional>
#include <string>

constexpr uint32 kStatusMessage = FourCC("isud");
// Fields of 'isud' beyond "message" while an item is unpacked: how many of the item
// archive's bytes have been read (int64), out of how many (int64).
constexpr const char* kStatusBytesDone = "bytes_done";
constexpr const char* kStatusBytesTotal = "bytes_total";

// The text a front end shows for an 'isud' message: its "message", followed by the
// percentage done (" 42%") when it reports progress in bytes.
std::string StatusLineText(const BMessage& message);

class StatusLine
{
public:
    using Sender = std::function<bool(const BMessage&)>;
    explicit StatusLine(Sender sender) : fSender(std::move(sender)) {}

    // Sends the text (at most 99 bytes, cut at a character boundary).
    void Show(std::string text);
    // Sends the last text with the progress in bytes when the whole percentage changed
    // since the last report of this text (so a large item sends about a hundred). A
    // worker checkpoint.
    void Progress(uint64 done, uint64 total);

private:
    Sender fSender;
    std::string fText;   // the last status text sent
    int32 fPercent = -1; // the last percentage sent with it, or -1
};
