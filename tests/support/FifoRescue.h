#pragma once
#include <chrono>
#include <future>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

/// Makes a FIFO with no writer at path.
inline bool MakeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

/// Runs work that must not wait on the FIFO at fifo. When it has not ended within a generous
/// bound, the test fails and the FIFO is opened for writing and closed, which lets a blocked open
/// or read end, so a fault shows as a failure rather than a test that never ends.
template <class Work>
auto WithoutWaitingOn(const std::string& fifo, Work work) -> decltype(work())
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the work waited on the FIFO " << fifo;
        while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return done.get();
}
