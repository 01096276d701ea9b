/*
 * Reads test settings from the environment, an unset variable counting as empty.
 */
#include "support/PeerEnv.h"

#include <cstdlib>

std::string PeerValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool PeersRequired()
{
    return PeerValue("TQB_REQUIRE_PEERS") == "1";
}
