/*
 * Checks the text made for a directory result code, first with no extended error set and then with
 * one that may be appended to it. The extended error is set through ADsSetLastError and outlives
 * the call that set it, so each test that reads a text sets its own before asking. The last test
 * looks only at the table of names, which needs no such state.
 */
#include <gtest/gtest.h>

#include "core/directory/AdsErrorText.h"
#include "platform/adsi/AdsErrors.h"

namespace
{
struct TextCase
{
    DWORD hr;
    const char* text;
};

const TextCase kWithoutExtendedError[] = {
    {0x00000000, "Success"},
    {0x00000001, "Success"},
    {0x00005012, "Success"},
    {0x8000500D, "E_ADS_PROPERTY_NOT_FOUND"},
    {0x80005000, "E_ADS_BAD_PATHNAME"},
    {0x80005014, "E_ADS_INVALID_FILTER"},
    {0x80005011, ""},                // in the range, but not listed
    {0x80004005, ""},                // E_FAIL has bit 0x4000 in its low 16 bits
    {0x80071392, ""},                // so has a Windows code with bit 0x1000
    {0x8007052E, "The user name or password is incorrect."},
    {0x8007203A, "The server is not operational."},
    {0x80072030, "There is no such object on the server."},
    {0x80070001, "Error -2147024895"}, // a Windows code without a text
    {0x80090308, "80090308"},
    {0x800401F0, "800401F0"},
};
}

class AdsErrorTextTest : public ::testing::Test
{
protected:
    // Clears the extended error, which would otherwise add its tail to texts asked for by a later
    // test.
    void TearDown() override { ADsSetLastError(0, "", ""); }
};

TEST_F(AdsErrorTextTest, EachKindOfCodeGetsItsText)
{
    ADsSetLastError(0, "", "");
    for (const TextCase& c : kWithoutExtendedError)
        EXPECT_EQ(AdsErrorText(static_cast<HRESULT>(c.hr)), c.text) << std::hex << c.hr;
}

TEST_F(AdsErrorTextTest, ExtendedErrorFollowsDirectoryAndWindowsTextsOnly)
{
    const wxString diag = "80090308: LdapErr: DSID-0C09042A, comment: AcceptSecurityContext error, data 52e, v3839";
    ADsSetLastError(0x52E, diag, kAdsProviderName);
    const wxString tail = "  -- Extended Error --- LDAP Provider : " + diag;
    EXPECT_EQ(AdsErrorText(static_cast<HRESULT>(0x8007052E)), "The user name or password is incorrect." + tail);
    EXPECT_EQ(AdsErrorText(static_cast<HRESULT>(0x80070001)), "Error -2147024895" + tail);
    // E_FAIL has no text of its own, yet the tail is still added, so the result begins with the
    // tail's two blanks.
    EXPECT_EQ(AdsErrorText(E_FAIL), tail);
    EXPECT_EQ(AdsErrorText(E_ADS_BAD_PATHNAME), "E_ADS_BAD_PATHNAME" + tail);
    // A code shown as bare hex digits gets no tail, and neither does a success code, even though
    // the extended error is still set.
    EXPECT_EQ(AdsErrorText(static_cast<HRESULT>(0x80090308)), "80090308");
    EXPECT_EQ(AdsErrorText(S_OK), "Success");
}

TEST_F(AdsErrorTextTest, ExtendedErrorNumberThirteenOrAnEmptyTextIsLeftOut)
{
    ADsSetLastError(13, "The data is invalid.", kAdsProviderName);
    EXPECT_EQ(AdsErrorText(static_cast<HRESULT>(0x80072030)), "There is no such object on the server.");
    // With an empty text even the provider prefix is dropped, though the number is not 13.
    ADsSetLastError(0x2030, "", kAdsProviderName);
    EXPECT_EQ(AdsErrorText(static_cast<HRESULT>(0x80072030)), "There is no such object on the server.");
}

TEST_F(AdsErrorTextTest, NamesAreLookedUpByTheExactCode)
{
    EXPECT_EQ(AdsErrorName(static_cast<HRESULT>(0x8000500E)), "E_ADS_OBJECT_EXISTS");
    EXPECT_EQ(AdsErrorName(static_cast<HRESULT>(0x80005010)), "E_ADS_COLUMN_NOT_SET");
    EXPECT_EQ(AdsErrorName(static_cast<HRESULT>(0x80005013)), "");
    // The low digits alone do not match: 0x80005000 has a name, 0x00005000 has none.
    EXPECT_EQ(AdsErrorName(static_cast<HRESULT>(0x00005000)), "");
}
