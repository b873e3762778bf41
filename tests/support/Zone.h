// A fixed time zone for the length of a scope, so tests that format local dates do not
// depend on the machine's zone. Not thread-safe: the zone is process-wide.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class Zone
{
public:
    explicit Zone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        fHad = old != nullptr;
        if (old)
            fOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~Zone()
    {
        if (fHad)
            setenv("TZ", fOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    bool fHad = false;
    std::string fOld;
};
