// BackgroundSha256: SHA-256 computed on a thread of its own while the caller goes on
// reading, so that verifying an archive costs a second core's time rather than the
// installation's. Bytes are copied into a bounded queue (the caller waits when the
// hashing falls 16 MB behind). Fed and finished by one thread.
#pragma once

#include "Sha256.h"
#include "SupportDefs.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundSha256
{
public:
    BackgroundSha256();
    ~BackgroundSha256();
    BackgroundSha256(const BackgroundSha256&) = delete;
    BackgroundSha256& operator=(const BackgroundSha256&) = delete;

    void Update(const void* data, size_t size);
    // Waits for every byte fed and answers the digest; the object is then spent.
    Sha256::Digest Final();

private:
    void _Run();

    static constexpr size_t kMaxQueued = 16 * 1024 * 1024;

    Sha256 fHash;
    std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<std::vector<uint8>> fQueue;
    size_t fQueued = 0;
    bool fDone = false;
    std::thread fThread;
    Sha256::Digest fDigest{};
    bool fFinished = false;
};
