// Run by tests/scripts/sample-domain-test.sh inside the sample domain's namespace, not by ctest
// (hence disabled): sets up the program folder of scripts/run's sample as a user of the window
// would, the domain added with the printed credentials, the sample's mail server and an alert two
// minutes ahead, so that the scheduler scripts/run starts can be seen sending it.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "core/settings/AddDomain.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/EmailSettingsFile.h"
#include "platform/files/ProgramFolder.h"
#include "platform/datetime/DateTime.h"

TEST(SampleAlertSetup, DISABLED_AddsTheDomainItsMailServerAndAnAlertTwoMinutesAhead)
{
    const char* szProgram = std::getenv("TQB_SAMPLE_PROGRAM");
    const char* szUser = std::getenv("TQB_SAMPLE_USER");
    const char* szPassword = std::getenv("TQB_SAMPLE_PASSWORD");
    ASSERT_TRUE(szProgram && szUser && szPassword) << "TQB_SAMPLE_PROGRAM, TQB_SAMPLE_USER, TQB_SAMPLE_PASSWORD";
    SetProgramFolder(szProgram);

    const DomainSetupOutcome added = AddDomain("quellbrook.test", szUser, szPassword, AddDomainForm::Page);
    ASSERT_TRUE(added) << added.m_strMessage;

    EmailSettings mail;
    mail.m_strServer = "127.0.0.1";
    mail.m_strPort = "2525";
    mail.m_bAuthentication = false;
    mail.m_bSSL = false;
    mail.m_strSender = "reports@quellbrook.test";
    const FileResult mailWritten = WriteEmailSettings(added.m_strFolder, mail);
    ASSERT_TRUE(mailWritten) << mailWritten.m_strError;

    const CDateTime at(std::time(nullptr) + 120);
    AlertSettings alert;
    alert.m_strHour = at.Format("%H");
    alert.m_strMinute = at.Format("%M");
    alert.m_strInactiveDays = "1";
    alert.m_strRecipients = "sample-admin@quellbrook.test";
    alert.m_strEmailTemplate = "Default Email Template1";
    alert.m_strExcluded = "Administrator";
    alert.m_strActionTemplate = "Do not perform any Action";
    alert.m_strSelection = "All";
    const FileResult alertWritten = WriteAlertSettingsFile(AlertSettingsFilePath(added.m_strFolder), alert);
    ASSERT_TRUE(alertWritten) << alertWritten.m_strError;
    SetProgramFolder(wxString());
}
