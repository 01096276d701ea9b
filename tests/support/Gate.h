#pragma once
#include <future>

/// Work on other threads waits at it until the test opens it, so that a check sees that work
/// going or ended as it means to. Opened once.
class Gate
{
public:
    void Open() { m_opened.set_value(); }
    void Pass() const { m_passed.wait(); }

private:
    std::promise<void> m_opened;
    std::shared_future<void> m_passed = m_opened.get_future().share();
};
