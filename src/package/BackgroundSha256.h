// BackgroundSha256: SHA-256 computed on a thread of its own while the caller goes on
// reading, so that verifying an archive costs a second core's time rather than the
// installation's. Bytes are copied into a bounded queue (the caller waits when the
// hashing falls 16 MB behind). A stream of several files is hashed file by file with
// Mark. Fed and finished by one thread.
#pragma once

#include "Sha256.h"
#include "SupportDefs.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class BackgroundSha256
{
public:
    BackgroundSha256();
    ~BackgroundSha256();
    BackgroundSha256(const BackgroundSha256&) = delete;
    BackgroundSha256& operator=(const BackgroundSha256&) = delete;

    void Update(const void* data, size_t size);
    // Ends a piece of the stream: the digest of the bytes since the last mark is kept
    // under name, and hashing starts over.
    void Mark(const std::string& name);
    // Waits for every byte fed and answers the digest (of the bytes after the last mark);
    // the object is then spent.
    Sha256::Digest Final();
    // After Final: the marked pieces' digests, in order.
    const std::vector<std::pair<std::string, Sha256::Digest>>& Marks() const { return fMarks; }

private:
    void _Run();

    static constexpr size_t kMaxQueued = 16 * 1024 * 1024;

    Sha256 fHash;
    std::mutex fLock;
    std::condition_variable fChanged;
    struct Piece {
        std::vector<uint8> data;
        std::string mark; // with no data: a mark
        bool isMark = false;
    };
    std::deque<Piece> fQueue;
    std::vector<std::pair<std::string, Sha256::Digest>> fMarks;
    size_t fQueued = 0;
    bool fDone = false;
    std::thread fThread;
    Sha256::Digest fDigest{};
    bool fFinished = false;
};
