/*
 * One atomic pointer holds the presenter, read and replaced from any thread without a lock.
 */
#include "AlertPresenter.h"

#include <atomic>

namespace
{
std::atomic<AlertPresenter*> sPresenter{nullptr};
} // namespace

AlertPresenter::~AlertPresenter() = default;

void SetAlertPresenter(AlertPresenter* presenter)
{
    sPresenter.store(presenter);
}

AlertPresenter* GetAlertPresenter()
{
    return sPresenter.load();
}

ScopedAlertPresenter::ScopedAlertPresenter(AlertPresenter* presenter)
    : fPrevious(sPresenter.exchange(presenter))
{
}

ScopedAlertPresenter::~ScopedAlertPresenter()
{
    // Restores the pointer seen at construction; nested scopes must end in reverse order.
    sPresenter.store(fPrevious);
}
