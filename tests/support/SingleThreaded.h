#pragma once
#include <chrono>
#include <filesystem>
#include <thread>

/// The threads this process runs now, as the kernel counts them.
inline int RunningThreads()
{
    int nThreads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++nThreads;
    return nThreads;
}

/// Waits until this process runs its main thread alone, up to the limit; whether it does. A child
/// forked while another thread runs starts with whatever that thread held: the C library keeps the
/// threads of getaddrinfo_a, which the mail library looks names up with, for a second after a
/// lookup, and a child forked meanwhile waits for its own lookups in vain.
[[nodiscard]] inline bool WaitUntilSingleThreaded(std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (RunningThreads() > 1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return RunningThreads() == 1;
}
