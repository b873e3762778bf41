// BApplication: the process's application looper. Run turns the calling thread into the
// GUI's main thread and runs the toolkit's event loop there: the application's and every
// window's messages, posted from any thread, are handled on it in order. At start the
// application receives B_ARGV_RECEIVED (only with arguments) and then B_READY_TO_RUN;
// B_QUIT_REQUESTED asks QuitRequested and quits when it agrees. When Run ends, the windows
// that remain are freed. One application per process, made and run on the main thread.
#pragma once

#include "Looper.h"
#include "Messenger.h"

#include <atomic>
#include <string>
#include <vector>

class BWindow;

class BApplication : public BLooper
{
public:
    explicit BApplication(const char* signature);
    ~BApplication() override;

    // Main thread: runs until Quit; returns 0.
    virtual thread_id Run();
    // Any thread: ends Run after the current message.
    virtual void Quit();
    // Asks every window; true when all agree.
    bool QuitRequested() override;
    virtual void ReadyToRun();
    virtual void ArgvReceived(int32 argc, char** argv);

    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

    const char* Signature() const { return fSignature.c_str(); }
    bool IsRunning() const { return fRunning; }
    // Whether a display could be opened.
    bool HasDisplay() const;
    int32 CountWindows() const;
    BWindow* WindowAt(int32 index) const;

    // The command line the application delivers to ArgvReceived; without a call, the
    // process's own command line. Call before constructing the application.
    static void SetCommandLine(int argc, char** argv);

private:
    std::string fSignature;
    std::atomic<bool> fQuit{false};
    bool fRunning = false;
    std::vector<std::string> fArgs;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
