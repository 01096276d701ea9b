#pragma once
#include <string>

#include <gtest/gtest.h>

/// A value the peer scripts exported for the tests ("" when absent).
std::string PeerValue(const char* name);

/// True when the run must have its peers (scripts/test sets TQB_REQUIRE_PEERS=1).
bool PeersRequired();

/// Skips the test when the condition does not hold, or fails it when peers are required: a run with
/// its peers has all a test needs, so nothing in it may be skipped unseen.
#define TQB_REQUIRE_CONDITION(condition, why)                                    \
    do {                                                                         \
        if (!(condition)) {                                                      \
            if (PeersRequired())                                                 \
                FAIL() << why;                                                   \
            GTEST_SKIP() << why;                                                 \
        }                                                                        \
    } while (0)

/// Skips the test when the named peer value is absent, or fails it when peers are required.
#define TQB_REQUIRE_PEER(name) TQB_REQUIRE_CONDITION(!PeerValue(name).empty(), "peer value " << (name) << " is not set")
