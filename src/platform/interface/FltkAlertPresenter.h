// The GUI's alert presenter: shows each alert as a compact dialog (an icon by kind, the
// text wrapped and selectable, up to three buttons right-aligned, the last one default
// on Enter, the alert's shortcut keys), placed clear of the windows' default buttons. A
// long text widens the dialog before it grows taller; a dialog never outgrows the screen,
// its text scrolls instead. On the main thread Go runs the dialog modally in a nested
// event loop; from another thread the alert is handed to the main thread, does not block
// the other windows (the user may still stop the work it belongs to), and the caller
// waits for the answer while every window keeps drawing and handling its messages. A
// stop request on the caller's StopContext closes the dialog as dismissed (-1) at once.
// Closing the dialog (close box, Escape) chooses button 0.
#pragma once

#include "AlertPresenter.h"
#include "SupportDefs.h"

#include <memory>
#include <mutex>
#include <vector>

class FltkAlertPresenter : public AlertPresenter
{
public:
    FltkAlertPresenter();
    ~FltkAlertPresenter() override;

    int32 Present(const BAlert& alert, StopContext* stop) override;

    // Main thread: answers every open dialog with -1. When the application's run ends this
    // happens by itself, and later alerts are answered -1 at once.
    void CloseAll();
    // How many alerts are shown or waiting to be shown now.
    int32 CountOpen() const;

    struct Request;

private:
    mutable std::mutex fLock;
    std::vector<std::shared_ptr<Request>> fOpen;
    bool fShutDown = false;
    std::shared_ptr<bool> fAlive;
};
