// The process-wide alert presenter that BAlert::Go asks. The GUI installs one that shows
// alerts on screen, unattended runs one that prints them, tests a scripted one. A
// presenter is called from any thread, possibly from several at once.
#pragma once

#include "SupportDefs.h"

class BAlert;
class StopContext;

class AlertPresenter
{
public:
    virtual ~AlertPresenter();

    // Shows the alert and blocks until it is answered; returns the chosen button's index
    // or -1 when it was closed without an answer. When stop is not null (the calling
    // worker's context), the presenter registers a waker on it for the time it waits
    // (StopContext::SetWaker; the waker may run at once, inside SetWaker, when a stop
    // was already requested, so it must not take a lock held around SetWaker) and
    // returns -1 as soon as the stop is requested.
    virtual int32 Present(const BAlert& alert, StopContext* stop) = 0;
};

// Installs the presenter (not owned; null removes it, and BAlert::Go then prints the
// alert on standard error and answers with the first button). Any thread; install before
// alerts may be shown.
void SetAlertPresenter(AlertPresenter* presenter);
// The installed presenter, or null when there is none.
AlertPresenter* GetAlertPresenter();

// Installs a presenter for a scope and puts the previous one back afterwards.
class ScopedAlertPresenter
{
public:
    explicit ScopedAlertPresenter(AlertPresenter* presenter);
    ~ScopedAlertPresenter();
    ScopedAlertPresenter(const ScopedAlertPresenter&) = delete;
    ScopedAlertPresenter& operator=(const ScopedAlertPresenter&) = delete;

private:
    AlertPresenter* fPrevious;
};
