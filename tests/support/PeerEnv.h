#pragma once
#include <string>

#include <gtest/gtest.h>

/// A value the peer scripts exported for the tests ("" when absent).
std::string PeerValue(const char* name);

/// True when the run must have its peers (scripts/test sets TQB_REQUIRE_PEERS=1).
bool PeersRequired();

/// Skips the test when the named peer value is absent, or fails it when peers are required.
#define TQB_REQUIRE_PEER(name)                                                   \
    do {                                                                         \
        if (PeerValue(name).empty()) {                                           \
            if (PeersRequired())                                                 \
                FAIL() << "peer value " << (name) << " is not set";              \
            GTEST_SKIP() << "peer value " << (name) << " is not set";            \
        }                                                                        \
    } while (0)
