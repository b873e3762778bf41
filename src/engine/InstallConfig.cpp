#include "InstallConfig.h"

#include "Configuration.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace
{

// Cuts text to at most maxBytes without splitting a UTF-8 character.
void CutAtCharacter(std::string* text, size_t maxBytes)
{
    if (text->size() <= maxBytes)
        return;
    size_t end = maxBytes;
    while (end > 0 && (uint8((*text)[end]) & 0xC0) == 0x80)
        end--;
    text->resize(end);
}

std::string FormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::string text(size_t(length) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    return text;
}

// Finds the first install item whose file_name ends in leaf; its index or -1.
int32 FindInstallItem(const BMessage& config, const char* leaf, BMessage* item)
{
    BMessage instructions;
    if (config.FindMessage(config::kInstallInstructions, &instructions) != B_OK)
        return -1;
    BMessage candidate;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &candidate) == B_OK;
         index++) {
        const char* fileName = nullptr;
        if (candidate.FindString(config::kFileName, &fileName) != B_OK)
            continue;
        if (std::strcmp(config::LeafOf(fileName), leaf) == 0) {
            if (item != nullptr)
                *item = candidate;
            return index;
        }
    }
    return -1;
}

} // namespace

InstallConfig::InstallConfig() : BMessage(0) {}

InstallConfig::~InstallConfig()
{
    // The worker must be gone before the configuration it reads is destroyed.
    Kill();
    CloseLog();
}

void InstallConfig::UpdateStatus(const char* format, ...)
{
    StopContext::Checkpoint();
    if (!HasMessenger())
        return;
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    CutAtCharacter(&text, 99);
    fStatusText = text;
    fStatusPercent = -1;
    BMessage message(kStatusMessage);
    message.AddString("message", text.c_str());
    SendToMessenger(message);
}

void InstallConfig::UpdateProgress(uint64 done, uint64 total)
{
    StopContext::Checkpoint();
    if (!HasMessenger() || total == 0)
        return;
    done = std::min(done, total);
    int32 percent = int32(done * 100 / total);
    if (percent == fStatusPercent)
        return;
    fStatusPercent = percent;
    BMessage message(kStatusMessage);
    message.AddString("message", fStatusText.c_str());
    message.AddInt64(kStatusBytesDone, int64(done));
    message.AddInt64(kStatusBytesTotal, int64(total));
    SendToMessenger(message);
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

void InstallConfig::Log(const char* format, ...)
{
    for (FILE* file : {fLogFile, fExtraLogFile}) {
        if (file == nullptr)
            continue;
        va_list args;
        va_start(args, format);
        vfprintf(file, format, args);
        va_end(args);
        fflush(file);
    }
}

void InstallConfig::OpenLog(const char* path)
{
    CloseLog();
    if (!fExtraLogPath.empty()) {
        fExtraLogFile = WholeFile::OpenForWriting(fExtraLogPath);
        if (fExtraLogFile == nullptr)
            fprintf(stderr, "Unable to write the log to %s\n", fExtraLogPath.c_str());
    }
    if (!GetBool(config::kOptLog) || path == nullptr)
        return;
    fLogFile = WholeFile::OpenForWriting(path);
}

void InstallConfig::CloseLog()
{
    for (FILE** file : {&fLogFile, &fExtraLogFile}) {
        if (*file != nullptr) {
            fclose(*file);
            *file = nullptr;
        }
    }
}

void InstallConfig::PrintToStream() const
{
    LibThread::PrintToStream();
    BMessage instructions;
    if (FindMessage(config::kInstallInstructions, &instructions) != B_OK)
        return;
    BMessage item;
    for (int32 index = 0; instructions.FindMessage(config::kInstallFile, index, &item) == B_OK;
         index++)
        item.BMessage::PrintToStream();
}

int32 InstallConfig::GetFileSize(const char* leaf) const
{
    BMessage item;
    if (FindInstallItem(*this, leaf, &item) < 0)
        return 0;
    if (!item.HasInt64(config::kFileSize64))
        return item.GetInt32(config::kFileSize);
    return int32(std::min<int64>(config::ItemSize(item), std::numeric_limits<int32>::max()));
}

int64 InstallConfig::GetItemSize(const char* leaf) const
{
    BMessage item;
    if (FindInstallItem(*this, leaf, &item) < 0)
        return 0;
    return config::ItemSize(item);
}

void InstallConfig::MarkInstallFile(const char* leaf, bool install)
{
    BMessage item;
    int32 index = FindInstallItem(*this, leaf, &item);
    if (index < 0)
        return;
    if (item.HasBool(config::kInstallToSystem))
        item.ReplaceBool(config::kInstallToSystem, install);
    else
        item.AddBool(config::kInstallToSystem, install);
    BMessage instructions;
    FindMessage(config::kInstallInstructions, &instructions);
    instructions.ReplaceMessage(config::kInstallFile, index, &item);
    ReplaceMessage(config::kInstallInstructions, &instructions);
}

bool InstallConfig::MatchType(const char* type, const char* leaf) const
{
    BMessage item;
    if (FindInstallItem(*this, leaf, &item) < 0)
        return false;
    BMessage meta;
    if (item.FindMessage(config::kInstallMeta, &meta) != B_OK) {
        fprintf(stderr, "InstallConfig::MatchType: could not find meta data\n");
        return false;
    }
    const char* optional = nullptr;
    if (meta.FindString(config::kOptional, &optional) != B_OK) {
        fprintf(stderr, "InstallConfig::MatchType: Could not find option\n");
        return false;
    }
    if (std::strcmp(type, config::kStandardType) == 0)
        return true;
    return std::strcmp(optional, config::kFalse) == 0;
}

void InstallConfig::NoteFailure(const std::string& what)
{
    fFailures.push_back(what);
}

void InstallConfig::MarkUnplaced(BMessage* instructions, int32 index, BMessage* item)
{
    item->RemoveName(config::kUnplaced);
    item->AddBool(config::kUnplaced, true);
    instructions->ReplaceMessage(config::kInstallFile, index, item);
}
