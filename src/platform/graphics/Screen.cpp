/*
 * Keeps one process-wide provider behind a mutex; each BScreen copies it under the lock and asks
 * the copy afterwards, keeping default facts and staying invalid when none answers.
 */
#include "Screen.h"

#include <mutex>

namespace
{

std::mutex sProviderLock;
ScreenFactsProvider sProvider;

} // namespace

BScreen::BScreen(screen_id id) : fID(id)
{
    ScreenFactsProvider provider;
    {
        std::lock_guard<std::mutex> lock(sProviderLock);
        provider = sProvider;
    }
    screen_facts facts;
    if (provider && provider(id, &facts)) {
        fFacts = facts;
        fValid = true;
    }
}

void BScreen::SetProvider(ScreenFactsProvider provider)
{
    std::lock_guard<std::mutex> lock(sProviderLock);
    sProvider = std::move(provider);
}
