#pragma once
#include <cstdlib>
#include <string>

#include "platform/protect/DataProtection.h"

/// Points the machine key at a file of the test's own (TORVIKQB_MACHINE_KEY) for the life of the
/// object and puts the old setting back after, so no test touches the machine's real key.
class ScopedMachineKey
{
public:
    explicit ScopedMachineKey(const std::string& path)
    {
        const char* old = std::getenv(kMachineKeyVariable);
        m_bHadOld = old != nullptr;
        if (m_bHadOld)
            m_strOld = old;
        setenv(kMachineKeyVariable, path.c_str(), 1);
    }
    ~ScopedMachineKey()
    {
        if (m_bHadOld)
            setenv(kMachineKeyVariable, m_strOld.c_str(), 1);
        else
            unsetenv(kMachineKeyVariable);
    }
    ScopedMachineKey(const ScopedMachineKey&) = delete;
    ScopedMachineKey& operator=(const ScopedMachineKey&) = delete;

private:
    bool m_bHadOld = false;
    std::string m_strOld;
};
