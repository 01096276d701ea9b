#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/ConnectionFile.h"
#include "core/settings/EmailSettingsFile.h"
#include "core/settings/ScheduleFile.h"

/// A domain folder with its connection file, its mail settings and schedule files, as the
/// settings pages write them.
inline void MakeScheduleDomain(const std::string& strFolder, const wxString& strDomain, const DomainAccount& account,
                               const EmailSettings& mail)
{
    for (const char* sub : {"AdsSetting", "EmailSetting", "ScheduleSetting"})
        std::filesystem::create_directories(strFolder + "/" + sub);
    const FileResult connectionWritten = WriteConnectionFile(strFolder, strDomain, account);
    ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    const FileResult written = WriteEmailSettings(strFolder, mail);
    ASSERT_TRUE(written) << written.m_strError;
}

/// An account-report schedule of the inactive accounts (7 days, both kinds) as CSV.
inline ScheduleSettings InactiveSchedule(const wxString& strName, std::vector<wxString> entries)
{
    ScheduleSettings schedule;
    schedule.m_strScheduleName = strName;
    schedule.m_strDescription = "-";
    schedule.m_inactive = {true, "7", "USER/COMPUTER"};
    schedule.m_bCSV = true;
    schedule.m_strSubject = strName;
    schedule.m_strRecipients = "admin@quellbrook.test";
    schedule.m_arrScheduleEntries = std::move(entries);
    return schedule;
}

inline void WriteSchedule(const std::string& strFolder, const ScheduleSettings& schedule)
{
    const FileResult scheduleWritten = WriteScheduleFile(strFolder, schedule);
    ASSERT_TRUE(scheduleWritten) << scheduleWritten.m_strError;
}
