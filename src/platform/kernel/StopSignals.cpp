/*
 * Blocks SIGINT, SIGTERM and SIGHUP for the constructing thread and the threads it later starts.
 * One listening thread receives these signals through sigwait and calls the callback for each.
 */
#include "StopSignals.h"

#include <pthread.h>

StopSignals::StopSignals()
{
    sigemptyset(&fSignals);
    sigaddset(&fSignals, SIGINT);
    sigaddset(&fSignals, SIGTERM);
    sigaddset(&fSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &fSignals, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

StopSignals::~StopSignals()
{
    StopListening();
    pthread_sigmask(SIG_UNBLOCK, &fSignals, nullptr);
}

void StopSignals::Listen(std::function<void()> onSignal)
{
    if (fListener.joinable())
        return;
    fFinished.store(false);
    fListener = std::thread([this, onSignal = std::move(onSignal)] {
        int number = 0;
        while (sigwait(&fSignals, &number) == 0) {
            if (fFinished.load())
                return;
            onSignal();
        }
    });
}

void StopSignals::StopListening()
{
    if (!fListener.joinable())
        return;
    // The flag is set before the listener is woken by its own SIGTERM, so it returns instead of
    // calling the callback.
    fFinished.store(true);
    pthread_kill(fListener.native_handle(), SIGTERM);
    fListener.join();
}
