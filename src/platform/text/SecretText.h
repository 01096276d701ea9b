#pragma once
#include <string.h>

#include <string>

/// Overwrites and empties a text that held a secret, so it does not linger in freed memory.
inline void WipeSecret(std::string& s)
{
    if (!s.empty())
        explicit_bzero(&s[0], s.size());
    s.clear();
}
