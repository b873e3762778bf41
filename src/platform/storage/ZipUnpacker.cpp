#include "ZipUnpacker.h"

#include "StopContext.h"
#include "SystemCalls.h"
#include "TreeOps.h"
#include "TypeIdentifier.h"
#include "ZipReader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

namespace
{

// Entries a thread takes at a time: few enough that two threads share uneven archives
// well, enough that both rarely step over the same piece of the archive.
constexpr uint64 kBatchEntries = 32;
// Archives with fewer entries are not worth a second thread.
constexpr uint64 kMinEntriesForHelper = 2 * kBatchEntries;
constexpr uint64 kProgressSteps = 1000;
constexpr uint64 kMinBytesPerEntryForHelper = 256 * 1024;

} // namespace

// What the threads of one Unpack share.
struct ZipUnpacker::Shared {
    uint64 batchSize = UINT64_MAX;
    std::atomic<uint64> nextBatch{0};
    std::atomic<bool> abort{false};
    std::atomic<uint64> helperPosition{0};
    uint64 reported = 0; // the progress last reported (the first thread's own)
    std::mutex lock;
    bool failed = false;
    bool stopped = false;
    uint64 failedIndex = UINT64_MAX;
    status_t status = B_OK;
    std::string error;

    // Keeps the failure of the earliest entry and asks both threads to stop.
    void Fail(uint64 index, status_t failure, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!failed || index < failedIndex) {
            failed = true;
            failedIndex = index;
            status = failure;
            error = text;
        }
        abort = true;
    }
};

ZipUnpacker::ZipUnpacker(const char* folder)
{
    if (folder == nullptr || folder[0] == '\0') {
        fStatus = B_BAD_VALUE;
        return;
    }
    FileDescriptor opened;
    // A folder of any depth: opened a component at a time where its path is too long.
    fStatus = TreeOps::OpenFolder(folder, &opened);
    fFolderFd = opened.Release();
    fFolderPath = folder;
}

ZipUnpacker::~ZipUnpacker()
{
    if (fFolderFd >= 0)
        SystemCalls::Close(fFolderFd);
}

status_t ZipUnpacker::Check(ZipReader& reader)
{
    if (fStatus != B_OK)
        return fStatus;
    fError.clear();
    ZipEntryWriter checker(fFolderFd, fFolderPath, fTagger, fObserver, 0);
    ZipEntryInfo entry;
    while (true) {
        status_t status = reader.NextEntry(&entry);
        if (status == B_ENTRY_NOT_FOUND)
            return B_OK;
        if (status != B_OK) {
            fError = "the archive " + reader.ErrorText();
            return status;
        }
        if ((status = checker.Check(entry)) != B_OK) {
            fError = checker.ErrorText();
            return status;
        }
    }
}

bool ZipUnpacker::WantsHelper(const ZipReader& reader)
{
    // Small entries cost the file system more than inflating them: a second thread then
    // mostly waits for the first in the kernel, and its reader's copy of the directory
    // costs memory in proportion to the entries.
    const ZipDirectory& directory = reader.Directory();
    return directory.Known() && directory.EntryCount() >= kMinEntriesForHelper &&
           directory.DeclaredBytes() / directory.EntryCount() >= kMinBytesPerEntryForHelper;
}

bool ZipUnpacker::_UsesHelper(const ZipReader& reader) const
{
    const ZipDirectory& directory = reader.Directory();
    // An entry named twice must be written in archive order, so the later one wins.
    return fHelper != nullptr && fHelper != &reader && fHelper->Size() == reader.Size() &&
           directory.Known() && !directory.HasRepeatedNames() &&
           directory.EntryCount() >= kMinEntriesForHelper;
}

status_t ZipUnpacker::Unpack(ZipReader& reader, const ProgressFunction& progress)
{
    if (fStatus != B_OK)
        return fStatus;
    fError.clear();
    fMade.clear();
    if (fPrime && !fTagger.IsEmpty())
        fTagger.Prime(fFolderFd, fFolderPath, TypeIdentifier::kDirectoryType);
    Shared shared;
    const bool helped = _UsesHelper(reader);
    std::vector<std::unique_ptr<ZipEntryWriter>> writers;
    for (int worker = 0; worker < (helped ? 2 : 1); worker++)
        writers.push_back(
            std::make_unique<ZipEntryWriter>(fFolderFd, fFolderPath, fTagger, fObserver, worker));
    if (!helped) {
        _RunWorker(0, reader, shared, *writers[0], progress);
    } else {
        shared.batchSize = kBatchEntries;
        StopContext* context = StopContext::Current();
        std::thread helper([this, context, &shared, &writers] {
            StopContext::SetCurrent(context);
            _RunHelper(*fHelper, shared, *writers[1]);
            StopContext::SetCurrent(nullptr);
        });
        try {
            _RunWorker(0, reader, shared, *writers[0], progress);
        } catch (...) {
            // Stopped (or out of memory) here: the helper leaves at its next entry.
            shared.abort = true;
            helper.join();
            throw;
        }
        helper.join();
        if (shared.stopped)
            throw WorkerStopped();
    }
    status_t status = _Collect(shared, writers);
    if (status == B_OK && progress)
        progress(reader.Size(), reader.Size());
    return status;
}

void ZipUnpacker::_RunHelper(ZipReader& reader, Shared& shared, ZipEntryWriter& writer)
{
    try {
        _RunWorker(1, reader, shared, writer, nullptr);
    } catch (const WorkerStopped&) {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.stopped = true;
        shared.abort = true;
    } catch (const std::bad_alloc&) {
        shared.Fail(0, B_NO_MEMORY, "the archive could not be unpacked (out of memory)");
    }
}

void ZipUnpacker::_RunWorker(int worker, ZipReader& reader, Shared& shared,
                             ZipEntryWriter& writer, const ProgressFunction& progress)
{
    // Only the calling thread reports progress: how far the further of the two has read.
    auto afterPiece = [&] {
        if (worker != 0) {
            shared.helperPosition.store(reader.Position(), std::memory_order_relaxed);
            return;
        }
        uint64 done = std::max(reader.Position(), shared.helperPosition.load());
        // Reported in steps of a thousandth of the archive at least: a report per small
        // file would cost more than the file.
        if (progress && done > shared.reported &&
            done - shared.reported >= std::max<uint64>(1, reader.Size() / kProgressSteps)) {
            shared.reported = done;
            progress(done, reader.Size());
        }
    };
    uint64 batch = shared.nextBatch.fetch_add(1);
    ZipEntryInfo entry;
    for (uint64 index = 0; !shared.abort.load(std::memory_order_relaxed); index++) {
        StopContext::Checkpoint();
        status_t status = reader.NextEntry(&entry);
        if (status == B_ENTRY_NOT_FOUND)
            return;
        if (status != B_OK) {
            shared.Fail(index, status, "the archive " + reader.ErrorText());
            return;
        }
        // Batches are taken in archive order; entries of the other thread's are passed.
        while (index / shared.batchSize > batch)
            batch = shared.nextBatch.fetch_add(1);
        if (index / shared.batchSize < batch)
            continue;
        if ((status = writer.Write(reader, entry, index, afterPiece)) != B_OK) {
            shared.Fail(index, status, writer.ErrorText());
            return;
        }
    }
}

status_t ZipUnpacker::_Collect(Shared& shared,
                               std::vector<std::unique_ptr<ZipEntryWriter>>& writers)
{
    if (shared.failed) {
        fError = shared.error;
        return shared.status;
    }
    std::vector<ZipEntryWriter::FolderFacts> folders = std::move(writers[0]->Folders());
    fMade = std::move(writers[0]->MadeEntries());
    for (size_t worker = 1; worker < writers.size(); worker++) {
        for (auto& folder : writers[worker]->Folders())
            folders.push_back(std::move(folder));
        std::vector<Made> more = std::move(writers[worker]->MadeEntries());
        const size_t middle = fMade.size();
        fMade.insert(fMade.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
        std::inplace_merge(fMade.begin(), fMade.begin() + ptrdiff_t(middle), fMade.end(),
                           [](const Made& a, const Made& b) { return a.first < b.first; });
    }
    status_t status = writers[0]->FinishFolders(&folders);
    if (status != B_OK) {
        fError = writers[0]->ErrorText();
        fMade.clear();
    }
    return status;
}
