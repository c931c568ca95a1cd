#pragma once

#include <clocale>
#include <string>

// Sets the C library's locale for the scope, as a host may have it, and puts
// the one before back at its end.
class ScopedLocale
{
public:
    explicit ScopedLocale (const char* locale)
        : previous (std::setlocale (LC_ALL, nullptr))
    {
        applied = std::setlocale (LC_ALL, locale) != nullptr;
    }

    ~ScopedLocale()   { std::setlocale (LC_ALL, previous.c_str()); }

    bool wasApplied() const   { return applied; }

private:
    std::string previous;
    bool applied = false;
};
