// The GUI's main thread: the one thread that runs the toolkit's event loop and on which
// every window and the application handle their messages. Loopers registered here get a
// wake hook that makes the event loop drain their queues in order; other threads hand
// work to the main thread with Post. A looper that is handling a message (for instance
// inside a modal alert's nested loop) is not drained again until that message returns.
#pragma once

#include <functional>

class BLooper;

class MainThread
{
public:
    // The exit status of a process whose window has no usable display (also when the
    // toolkit finds no fonts), as the command lines use it.
    static constexpr int kNoUsableDisplayStatus = 6;

    // Main thread, once: opens the display, enables the toolkit's thread wake-ups, detects
    // the GUI scale and installs the screen facts provider; the toolkit's fatal errors end
    // the process (with kNoUsableDisplayStatus and a line naming fontconfig when no font
    // can be found). False without a display (the
    // toolkit is then unusable). Later calls return the first answer.
    static bool Init();
    static bool HasDisplay();
    static bool IsMainThread();

    // Any thread: runs the function on the main thread, after those posted before it.
    static void Post(std::function<void()> function);

    // Registers a looper whose messages the main thread dispatches; sets its wake hook.
    // Any thread; unregister before the looper goes away.
    static void Register(BLooper* looper);
    static void Unregister(BLooper* looper);

    // Main thread: runs posted functions and dispatches every registered looper's queue.
    static void Drain();
    // Main thread: waits for events up to the time (seconds) and handles them; returns
    // false when the toolkit has nothing left to wait for.
    static bool Wait(double seconds);
    // Main thread: runs the event loop until the predicate becomes true.
    static void RunUntil(const std::function<bool()>& done);

    // Main thread: frees the looper at the end of the current drain, once it is not
    // handling a message; CancelDelete withdraws it (the looper was freed otherwise).
    static void DeleteLater(BLooper* looper);
    static void CancelDelete(BLooper* looper);

    // Runs at the end of the application's run, to release threads waiting for the main
    // thread (alerts handed over from workers).
    static void AddShutdownHook(std::function<void()> hook);
    static void RunShutdownHooks();
};
