/*
 * Checks the translation of LDAP results into HRESULTs, the message texts for Windows codes, and
 * the per-thread last error. One table drives the first two: each row gives an LDAP result with
 * the server's diagnostic text and the code expected for it. A new row is therefore also checked
 * for its text if it maps to a Windows code.
 */
#include <gtest/gtest.h>
#include <ldap.h>

#include <thread>

#include "platform/adsi/AdsErrors.h"

namespace
{
struct LdapCase
{
    int ldap;
    const char* diagnostic;
    DWORD hr;
};

// A Windows code n appears as 0x80070000 + n. The number after "data" is hexadecimal, so "data
// 775" becomes 0x80070775, and "DATA" in capitals counts too. With no readable number, as in "data
// none", a refused logon falls back to 0x8007052E.
const LdapCase kLdapCases[] = {
    {LDAP_SUCCESS, "", 0},
    // The directory's own sub-code of a refused logon decides the code.
    {LDAP_INVALID_CREDENTIALS, "80090308: LdapErr: DSID-0C09042A, comment: AcceptSecurityContext error, data 52e, v3839",
     0x8007052E},
    {LDAP_INVALID_CREDENTIALS, "80090308: LdapErr: DSID-0C09042A, comment: AcceptSecurityContext error, data 775, v3839",
     0x80070775},
    {LDAP_INVALID_CREDENTIALS, "80090308: LdapErr: DSID-0C09042A, comment: AcceptSecurityContext error, DATA 533, v2",
     0x80070533},
    {LDAP_INVALID_CREDENTIALS, "", 0x8007052E},
    {LDAP_INVALID_CREDENTIALS, "data none", 0x8007052E},
    {LDAP_SERVER_DOWN, "", 0x8007203A},
    {LDAP_CONNECT_ERROR, "TLS: hostname does not match name in peer certificate", 0x8007203A},
    {LDAP_NO_SUCH_OBJECT, "0000208D: NameErr: DSID-03100241, problem 2001 (NO_OBJECT)", 0x80072030},
    {LDAP_INSUFFICIENT_ACCESS, "", 0x80070005},
    {LDAP_ALREADY_EXISTS, "", 0x80071392},
    {LDAP_CONSTRAINT_VIOLATION, "", 0x8007202F},
    {LDAP_UNWILLING_TO_PERFORM, "", 0x80072035},
    {LDAP_SIZELIMIT_EXCEEDED, "", 0x80072023},
    {LDAP_TIMEOUT, "", 0x800705B4},
    {LDAP_FILTER_ERROR, "", 0x80005014},
    {LDAP_NO_SUCH_ATTRIBUTE, "", 0x8007200A},
};
}

TEST(AdsErrors, LdapResultsMapAsTheDirectoryInterfaceMapsThem)
{
    for (const LdapCase& c : kLdapCases)
        EXPECT_EQ(static_cast<DWORD>(HResultFromLdap(c.ldap, c.diagnostic)), c.hr)
            << "LDAP result " << c.ldap << " " << c.diagnostic;
}

TEST(AdsErrors, EveryMappedWindowsCodeHasItsText)
{
    for (const LdapCase& c : kLdapCases)
    {
        const HRESULT hr = HResultFromLdap(c.ldap, c.diagnostic);
        // Facility 7 marks a wrapped Windows code. The success row and the filter error 0x80005014
        // have facility 0 and need no Windows text.
        if (FAILED(hr) && HRESULT_FACILITY(hr) == 7)
        {
            EXPECT_FALSE(Win32MessageText(HRESULT_CODE(hr)).empty()) << std::hex << hr;
        }
    }
    EXPECT_EQ(Win32MessageText(1326), "The user name or password is incorrect.");
    EXPECT_EQ(Win32MessageText(8250), "The server is not operational.");
    EXPECT_EQ(Win32MessageText(1), "");
}

TEST(AdsErrors, LastErrorBelongsToTheCallingThread)
{
    ADsSetLastError(0x52E, "data 52e", kAdsProviderName);
    // The outputs start with values that differ from "no error", so the getter has to overwrite
    // them for the checks to pass.
    DWORD seen = 1;
    wxString text = "x", provider = "x";
    std::thread other([&] { ADsGetLastError(seen, text, provider); });
    other.join();
    EXPECT_EQ(seen, 0u);
    EXPECT_TRUE(text.empty());

    DWORD mine = 0;
    ASSERT_EQ(ADsGetLastError(mine, text, provider), S_OK);
    EXPECT_EQ(mine, 0x52Eu);
    EXPECT_EQ(text, "data 52e");
    EXPECT_EQ(provider, "LDAP Provider");
    // Clears this thread's error so that later tests on the same thread do not find it.
    ADsSetLastError(0, "", "");
}
