/*
 * Feeds a SHA-256 hash from a queue: Update and Mark append pieces under fLock, _Run hashes them
 * in order on the worker thread, and Final sets fDone, joins and finishes the hash. One condition
 * variable signals both ways: new pieces to the worker, freed space to a waiting Update.
 */
#include "BackgroundSha256.h"

#include <cstring>

BackgroundSha256::BackgroundSha256()
    : fThread([this] { _Run(); })
{
}

BackgroundSha256::~BackgroundSha256()
{
    if (!fFinished)
        Final();
}

void BackgroundSha256::Update(const void* data, size_t size)
{
    if (size == 0 || fFinished)
        return;
    Piece piece;
    piece.data.resize(size);
    std::memcpy(piece.data.data(), data, size);
    std::unique_lock<std::mutex> lock(fLock);
    // Waits only while 16 MB or more is queued, so a large piece can exceed the bound: with 15 MB
    // queued, a 10 MB piece is accepted.
    fChanged.wait(lock, [this] { return fQueued < kMaxQueued; });
    fQueued += size;
    fQueue.push_back(std::move(piece));
    fChanged.notify_all();
}

void BackgroundSha256::Mark(const std::string& name)
{
    if (fFinished)
        return;
    Piece piece;
    piece.mark = name;
    piece.isMark = true;
    std::lock_guard<std::mutex> lock(fLock);
    fQueue.push_back(std::move(piece));
    fChanged.notify_all();
}

Sha256::Digest BackgroundSha256::Final()
{
    if (!fFinished) {
        {
            std::lock_guard<std::mutex> lock(fLock);
            fDone = true;
            fChanged.notify_all();
        }
        fThread.join();
        fFinished = true;
        fDigest = fHash.Final();
    }
    return fDigest;
}

void BackgroundSha256::_Run()
{
    while (true) {
        Piece piece;
        {
            std::unique_lock<std::mutex> lock(fLock);
            fChanged.wait(lock, [this] { return fDone || !fQueue.empty(); });
            // The queue is empty here only when fDone is set, so every piece is hashed before the
            // worker leaves.
            if (fQueue.empty())
                return;
            piece = std::move(fQueue.front());
            fQueue.pop_front();
        }
        if (piece.isMark) {
            fMarks.emplace_back(std::move(piece.mark), fHash.Final());
            continue;
        }
        fHash.Update(piece.data.data(), piece.data.size());
        {
            std::lock_guard<std::mutex> lock(fLock);
            // Space is freed only after hashing, so the bound counts bytes not yet hashed.
            fQueued -= piece.data.size();
            fChanged.notify_all();
        }
    }
}
