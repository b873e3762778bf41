// Running the GUI's main loop from a test until something has happened. For test
// programs that link the toolkit glue; call on the main thread.
#pragma once

#include "MainThread.h"

#include <chrono>
#include <functional>

namespace guitest
{

// Runs the main loop until done() holds; false after the timeout (seconds).
inline bool Pump(const std::function<bool()>& done, double seconds = 30)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MainThread::Drain();
        MainThread::Wait(0.01);
        MainThread::Drain();
    }
    return true;
}

// Lets queued messages be handled.
inline void Settle()
{
    for (int i = 0; i < 5; i++) {
        MainThread::Drain();
        MainThread::Wait(0.01);
    }
    MainThread::Drain();
}

} // namespace guitest
