/*
 * Points descriptor 2 at a file, which also catches output written past stdio, and puts the old
 * target back on the first Text() or at destruction.
 */
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/TempFolder.h"

/// Standard error into a file while it lives.
class CapturedStandardError
{
public:
    explicit CapturedStandardError(const std::string& path) : m_path(path), m_saved(::dup(2))
    {
        // Sends text buffered earlier to the old target, not into the file.
        std::fflush(stderr);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedStandardError() { Restore(); }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;
    std::string Text()
    {
        Restore();
        return ReadAllBytes(m_path);
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        // Marks the restore as done, so the destructor after Text() does nothing.
        m_saved = -1;
    }
    std::string m_path;
    int m_saved;
};
