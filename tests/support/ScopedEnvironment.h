/*
 * Each change goes through Save, which notes a variable's present state in m_saved before setenv
 * or unsetenv replaces it; the destructor replays those notes.
 */
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

/// Sets or clears environment variables for the life of the object and puts the old values back
/// after, in reverse order.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        // Newest first, so a variable changed twice ends as it began: unset, then "1", then "2" is
        // undone to "1", then to unset.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        {
            if (it->m_bHadOld)
                setenv(it->m_strName.c_str(), it->m_strOld.c_str(), 1);
            else
                unsetenv(it->m_strName.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Save(name);
        unsetenv(name.c_str());
    }

private:
    struct Saved
    {
        std::string m_strName;
        // Tells an unset variable from one set to "", as both leave m_strOld empty.
        bool m_bHadOld;
        std::string m_strOld;
    };
    void Save(const std::string& name)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.push_back(Saved{name, old != nullptr, old ? old : ""});
    }
    std::vector<Saved> m_saved;
};
