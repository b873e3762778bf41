// StopSignals: the signals that ask a console run to stop (SIGINT, SIGTERM, SIGHUP),
// taken by one listening thread instead of ending the process. While an object lives
// the signals are blocked in the thread that made it and in every thread it starts
// afterwards, and SIGPIPE is ignored for good (a closed output pipe must not end a run
// half-way; writes report the error instead). Made, listened on and destroyed by one
// thread; the callback runs on the listening thread.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

class StopSignals
{
public:
    StopSignals();
    // Stops listening and unblocks the signals in the calling thread.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Starts the listening thread: onSignal is called once per stop signal received.
    void Listen(std::function<void()> onSignal);
    // Ends the listening thread and waits for it; signals that arrive afterwards stay
    // pending until the object goes.
    void StopListening();

private:
    sigset_t fSignals;
    std::atomic<bool> fFinished{false};
    std::thread fListener;
};
