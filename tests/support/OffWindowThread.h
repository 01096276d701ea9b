#pragma once
#include <future>
#include <utility>

/// Runs f on a thread of its own and returns what it returned: for a test's own directory work
/// (registering its domain, checking a bind) in a process whose window thread may not wait on a
/// directory.
template <typename F> auto OffWindowThread(F f)
{
    return std::async(std::launch::async, std::move(f)).get();
}
