#include "AlertPresenter.h"

#include "ConsoleAlertPresenter.h"

#include <atomic>

namespace
{
std::atomic<AlertPresenter*> sPresenter{nullptr};

AlertPresenter* DefaultPresenter()
{
    static ConsoleAlertPresenter sDefault;
    return &sDefault;
}
} // namespace

AlertPresenter::~AlertPresenter() = default;

void SetAlertPresenter(AlertPresenter* presenter)
{
    sPresenter.store(presenter);
}

AlertPresenter* GetAlertPresenter()
{
    AlertPresenter* presenter = sPresenter.load();
    return presenter != nullptr ? presenter : DefaultPresenter();
}

ScopedAlertPresenter::ScopedAlertPresenter(AlertPresenter* presenter)
    : fPrevious(sPresenter.exchange(presenter))
{
}

ScopedAlertPresenter::~ScopedAlertPresenter()
{
    sPresenter.store(fPrevious);
}
