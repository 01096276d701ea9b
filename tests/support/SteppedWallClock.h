#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "support/TempFolder.h"

/// A wall clock the test steps for the programs it starts: Debian's libfaketime preloaded into
/// them, reading its offset from a file at every look, with their monotonic clock left real, as a
/// machine's clock is stepped by hand or by NTP.
class SteppedWallClock
{
public:
    /// The offset lives in that file; it starts at 0.
    explicit SteppedWallClock(std::string strFile) : m_strFile(std::move(strFile)) { Write(); }

    /// The preloaded library, or empty when it is not installed.
    static std::string Library()
    {
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
                                 "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1",
                                 "/usr/lib/faketime/libfaketimeMT.so.1"})
            if (std::filesystem::exists(path))
                return path;
        return std::string();
    }

    void AddTo(std::vector<std::string>& env) const
    {
        const std::string runtime = SanitizerRuntime();
        env.push_back("LD_PRELOAD=" + (runtime.empty() ? Library() : runtime + ":" + Library()));
        env.push_back("FAKETIME_TIMESTAMP_FILE=" + m_strFile);
        env.push_back("FAKETIME_NO_CACHE=1");
        env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    }

    /// Moves the wall clock by that many seconds (back when negative).
    void Step(long nSeconds)
    {
        m_nOffset += nSeconds;
        Write();
    }
    long Offset() const { return m_nOffset; }

private:
    // A program of the address build ends at once unless the sanitizer's runtime is the first
    // library loaded: preloaded first, the runtime this test program has, so that the clock
    // library's wrappers of the calls the sanitizer watches come after its own and every program
    // runs as the build made it. Empty in the other builds.
    static std::string SanitizerRuntime()
    {
#if defined(__SANITIZE_ADDRESS__)
        Dl_info info{};
        if (void* pInit = ::dlsym(RTLD_DEFAULT, "__asan_init"); pInit && ::dladdr(pInit, &info) && info.dli_fname)
            return info.dli_fname;
#endif
        return std::string();
    }

    // Renamed into place, so that no look finds the file half written.
    void Write() const
    {
        char text[32];
        std::snprintf(text, sizeof text, "%+ld\n", m_nOffset);
        WriteAllBytes(m_strFile + ".new", text);
        std::filesystem::rename(m_strFile + ".new", m_strFile);
    }

    std::string m_strFile;
    long m_nOffset = 0;
};
