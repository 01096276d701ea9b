#pragma once
#include <atomic>
#include <stdexcept>

#include "platform/process/NetworkWaits.h"

// What work that may run long asks to learn whether to stop: a flag of its caller's (a Cancel, an
// object being destroyed), the program's stop, both, or nothing. Every call that can be stopped
// takes one, so that work hands its caller's stop on as it was given and no bridge between two
// shapes of a stop is written. A piece of work with a flag of its own (one it gives up by) asks it
// beside its caller's: two flags at most. A stop no flag can give (a test that counts how often the
// work asks) is a StopSource of its own.
//
// It points at its flags and source and is copied freely: each outlives every copy of the token.
// Asked from any thread.

/// A stop that is neither a flag nor the program's.
class StopSource
{
public:
    virtual ~StopSource() = default;
    [[nodiscard]] virtual bool StopRequested() const = 0;
};

class StopToken
{
public:
    /// Asks nothing: no stop is ever requested.
    StopToken() = default;
    /// Asks the flag.
    explicit StopToken(const std::atomic<bool>& flag) : m_pFlag(&flag) {}
    explicit StopToken(const StopSource& source) : m_pSource(&source) {}

    /// Asks the program's stop only.
    [[nodiscard]] static StopToken Program()
    {
        StopToken token;
        token.m_bProgram = true;
        return token;
    }
    /// Asks what this one asks and the program's stop.
    [[nodiscard]] StopToken AndProgram() const
    {
        StopToken token = *this;
        token.m_bProgram = true;
        return token;
    }
    /// Asks what this one asks and the flag besides; a token asks two flags at most.
    [[nodiscard]] StopToken And(const std::atomic<bool>& flag) const
    {
        StopToken token = *this;
        if (!token.m_pFlag)
            token.m_pFlag = &flag;
        else if (!token.m_pAlso)
            token.m_pAlso = &flag;
        else
            throw std::logic_error("a stop token asks two flags at most");
        return token;
    }

    /// Whether a flag it asks is set, its source says stop, or it asks the program's stop and the
    /// program is stopping.
    [[nodiscard]] bool StopRequested() const
    {
        return (m_pFlag && m_pFlag->load()) || (m_pAlso && m_pAlso->load()) ||
               (m_pSource && m_pSource->StopRequested()) || (m_bProgram && ProgramStopRequested());
    }
    /// Whether it asks anything at all.
    [[nodiscard]] bool AsksAnything() const { return m_pFlag || m_pAlso || m_pSource || m_bProgram; }

private:
    const std::atomic<bool>* m_pFlag = nullptr;
    const std::atomic<bool>* m_pAlso = nullptr;
    const StopSource* m_pSource = nullptr;
    bool m_bProgram = false;
};
