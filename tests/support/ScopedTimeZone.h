#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

/// Sets the process's time zone (TZ) for the life of the object and puts the old one back after.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_bHadOld = old != nullptr;
        if (m_bHadOld)
            m_strOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_bHadOld)
            setenv("TZ", m_strOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_bHadOld = false;
    std::string m_strOld;
};

/// The instant of a UTC calendar time, whatever TZ says.
inline time_t UtcInstant(int y, int mo, int d, int h, int mi)
{
    struct tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return timegm(&t);
}
