#pragma once
#include <chrono>
#include <filesystem>
#include <thread>

/// The threads of this process that are not its own: ThreadSanitizer keeps one from its start.
/// A child forked beside it is sound; the sanitizer itself takes care of that thread across a fork.
inline constexpr int kSanitizerThreads =
#if defined(__SANITIZE_THREAD__)
    1;
#else
    0;
#endif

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
    const int nAlone = 1 + kSanitizerThreads;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (RunningThreads() > nAlone && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return RunningThreads() == nAlone;
}
