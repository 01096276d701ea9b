#pragma once
#include <cstdint>

// The rows every account search asks for, the query's and each controller's alike.

/// The user and computer accounts filter of every account search.
constexpr const char* kAccountFilter = "(|(sAMAccountType=805306368)(sAMAccountType=805306369))";
/// The bit of userAccountControl that marks an inter-domain trust account; such rows are dropped.
constexpr std::int64_t kInterdomainTrustBit = 0x800;
constexpr int kAccountSearchPageSize = 1000000;
