/*
 * Implements the engine object's members outside the run itself: status lines sent through the
 * thread's messenger, the two log files, reading and marking install items in the configuration
 * message, and thin forwards to fRun. The constructor wires fStatusLine to send only when a
 * messenger is set, and builds fRun from this object, the status line and the destination path.
 * Action runs fRun on the worker. The destructor stops the worker before the logs close.
 */
#include "InstallConfig.h"

#include "Configuration.h"
#include "InstallSelection.h"
#include "SystemFailure.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace
{

// Formats in two passes: one to measure, one to write. A copy of the va_list is measured because a
// va_list cannot be reused after vsnprintf consumes it. For "%d%%" with 42, length is 3, the
// buffer holds 4 with the NUL, and the resize leaves "42%". An error or empty text gives empty.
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

} // namespace

InstallConfig::InstallConfig()
    : BMessage(0), fStatusLine([this](const BMessage& message) {
          if (!HasMessenger())
              return false;
          SendToMessenger(message);
          return true;
      }),
      fRun(*this, *this, fStatusLine, fDestinationPath)
{
}

int32 InstallConfig::Action()
{
    return fRun.Execute();
}

InstallConfig::~InstallConfig()
{
    // The worker must be gone before the configuration it reads is destroyed.
    Kill();
    // Runs after Kill, so the worker cannot write to a closed file.
    CloseLog();
}

void InstallConfig::UpdateStatus(const char* format, ...)
{
    // The checkpoint comes first, so it happens even when no messenger is set; formatting is
    // skipped then.
    StopContext::Checkpoint();
    if (!HasMessenger())
        return;
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    fStatusLine.Show(text);
}

void InstallConfig::Log(const char* format, ...)
{
    // Both logs get the same text. The va_list is started anew for each file because vfprintf
    // consumes it.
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
    // Reopening closes both logs first.
    CloseLog();
    if (!fExtraLogPath.empty()) {
        // Clears any earlier failure, so that Describe reports this open's.
        SystemFailure::Forget();
        fExtraLogFile = WholeFile::OpenForWriting(fExtraLogPath);
        // Said with the call that failed and why, so that the user knows what to mend.
        if (fExtraLogFile == nullptr)
            fprintf(stderr, "Unable to write the log to %s: %s\n", fExtraLogPath.c_str(),
                    SystemFailure::Describe(SystemFailure::LastStatus(), fExtraLogPath).c_str());
    }
    // The extra log opens whatever opt_log says; the main log needs opt_log and a path.
    if (!GetBool(config::kOptLog) || path == nullptr)
        return;
    fLogFile = WholeFile::OpenForWriting(path);
}

void InstallConfig::CloseLog()
{
    // Works through pointers to the fields so they are nulled, and a second call finds nothing to
    // close.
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
    // An unknown leaf answers 0.
    if (FindInstallItem(*this, leaf, &item) < 0)
        return 0;
    // An item without the 64-bit field answers its 32-bit size. Otherwise the size is clamped: a 5
    // GiB item answers 2147483647.
    if (!item.HasInt64(config::kFileSize64))
        return item.GetInt32(config::kFileSize);
    return int32(std::min<int64>(config::ItemSize(item), std::numeric_limits<int32>::max()));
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
    // The item and the instructions are read out as copies, so the edited item must be put back at
    // its index and the instructions written back.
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
    // The standard type matches every item that has meta data with an optional field; any other
    // type matches only items whose optional field equals kFalse.
    if (std::strcmp(type, config::kStandardType) == 0)
        return true;
    return std::strcmp(optional, config::kFalse) == 0;
}

bool InstallConfig::ReplaceControl(const std::string& destFolder, const std::string& incoming,
                                   const char* policy, bool* askAgain, bool* lastAnswer,
                                   const std::string& savedFiles)
{
    // These members only forward to parts of fRun.
    return fRun.Conflicts().ReplaceControl(destFolder, incoming, policy, askAgain, lastAnswer,
                                           savedFiles);
}

void InstallConfig::AddDeinstallTag(const char* path, const char* tag)
{
    fRun.Deinstaller().AddTag(path, tag);
}

int32 InstallConfig::CheckSystemResources()
{
    return fRun.Requirements().Check();
}

int64 InstallConfig::RequiredBytes(const std::vector<bool>& selected) const
{
    return fRun.Requirements().RequiredBytes(selected);
}

int64 InstallConfig::RequiredBytes() const
{
    return fRun.Requirements().RequiredBytes();
}

std::string InstallConfig::BuildStartupString(const char* folder) const
{
    // Needs no state of this object.
    return RunBootScripts::StartupText(folder);
}

void InstallConfig::AutoLaunch()
{
    fRun.Finish().AutoLaunch();
}
