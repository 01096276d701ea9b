/*
 * Checks how directory attributes are typed and how raw directory values are converted by that
 * type. AdsAttributeType maps a name to an AdsType; ConvertAdsValue then takes a type and a raw
 * string and fills an AdsValue, whose filled members depend on the type. AdsValueToDirectory goes
 * the other way and must give back the raw input for the numbers, booleans and octets tried here.
 * Input that does not fit its type gives E_ADS_CANT_CONVERT_DATATYPE.
 */
#include <gtest/gtest.h>

#include "platform/adsi/AdsAttributeTypes.h"

TEST(AdsAttributeTypes, AttributesTheSystemReadsHaveTheirTypesWhateverTheLetterCase)
{
    EXPECT_EQ(AdsAttributeType("distinguishedName"), AdsType::DNString);
    EXPECT_EQ(AdsAttributeType("LASTKNOWNPARENT"), AdsType::DNString);
    EXPECT_EQ(AdsAttributeType("sAMAccountName"), AdsType::CaseIgnoreString);
    EXPECT_EQ(AdsAttributeType("samaccounttype"), AdsType::Integer);
    EXPECT_EQ(AdsAttributeType("userAccountControl"), AdsType::Integer);
    EXPECT_EQ(AdsAttributeType("lastLogon"), AdsType::LargeInteger);
    EXPECT_EQ(AdsAttributeType("accountExpires"), AdsType::LargeInteger);
    EXPECT_EQ(AdsAttributeType("whenCreated"), AdsType::UTCTime);
    EXPECT_EQ(AdsAttributeType("objectGUID"), AdsType::OctetString);
    EXPECT_EQ(AdsAttributeType("description"), AdsType::CaseIgnoreString);
}

// Integer spans both the signed and the unsigned 32-bit range: 4294967295 stays positive in the
// 64-bit m_nNumber instead of becoming -1, and 4294967296 is refused. LargeInteger stops at
// INT64_MAX, so one more must fail rather than wrap.
TEST(AdsAttributeTypes, NumbersAreTypedAndNonNumbersRefused)
{
    struct
    {
        AdsType type;
        const char* raw;
        bool ok;
        std::int64_t number;
    } cases[] = {
        {AdsType::Integer, "805306368", true, 805306368},
        {AdsType::Integer, "-2147483646", true, -2147483646LL},
        {AdsType::Integer, "4294967295", true, 4294967295LL},
        {AdsType::Integer, "4294967296", false, 0},
        {AdsType::Integer, "12x", false, 0},
        {AdsType::Integer, "", false, 0},
        {AdsType::LargeInteger, "9223372036854775807", true, INT64_MAX},
        {AdsType::LargeInteger, "133512345678901234", true, 133512345678901234LL},
        {AdsType::LargeInteger, "0", true, 0},
        {AdsType::LargeInteger, "9223372036854775808", false, 0},
        {AdsType::Boolean, "TRUE", true, 1},
        {AdsType::Boolean, "FALSE", true, 0},
        {AdsType::Boolean, "yes", false, 0},
    };
    for (const auto& c : cases)
    {
        AdsValue value;
        const HRESULT hr = ConvertAdsValue(c.type, c.raw, value);
        EXPECT_EQ(hr, c.ok ? S_OK : E_ADS_CANT_CONVERT_DATATYPE) << c.raw;
        // After a refusal only the result code is checked, so nothing here fixes what value then
        // holds.
        if (c.ok)
        {
            EXPECT_EQ(value.m_nNumber, c.number) << c.raw;
            EXPECT_EQ(value.m_strText, c.raw);
            EXPECT_EQ(AdsValueToDirectory(value), c.raw);
        }
    }
}

TEST(AdsAttributeTypes, UtcTimesGiveTheirCalendarFields)
{
    AdsValue value;
    ASSERT_EQ(ConvertAdsValue(AdsType::UTCTime, "20240115100000.0Z", value), S_OK);
    EXPECT_EQ(value.m_strText, "20240115100000.0Z");
    EXPECT_EQ(value.m_time.nYear, 2024);
    EXPECT_EQ(value.m_time.nMonth, 1);
    EXPECT_EQ(value.m_time.nDay, 15);
    EXPECT_EQ(value.m_time.nHour, 10);
    EXPECT_EQ(value.m_time.nMinute, 0);
    EXPECT_EQ(value.m_time.nSecond, 0);

    ASSERT_EQ(ConvertAdsValue(AdsType::UTCTime, "19991231235959.25Z", value), S_OK);
    // The digits after the point are a decimal fraction of a second, not a count of milliseconds:
    // .25 is 250.
    EXPECT_EQ(value.m_time.nMilliseconds, 250);
    ASSERT_EQ(ConvertAdsValue(AdsType::UTCTime, "20240229120000Z", value), S_OK);

    // In order: too short, month 13, no Z, an offset instead of Z, a letter among the seconds, and
    // a point with no digit after it.
    for (const char* bad : {"2024011510", "20241315100000.0Z", "20240115100000.0", "20240115100000.0+0100",
                            "2024011510000A.0Z", "20240115100000.Z"})
        EXPECT_EQ(ConvertAdsValue(AdsType::UTCTime, bad, value), E_ADS_CANT_CONVERT_DATATYPE) << bad;
}

TEST(AdsAttributeTypes, OctetStringsKeepEveryByteAndTextMustBeUtf8)
{
    // The explicit length is needed because the first byte is zero; built from the literal alone,
    // the string would be empty.
    const std::string guid("\x00\x01\xfe\xff\x80", 5);
    AdsValue value;
    ASSERT_EQ(ConvertAdsValue(AdsType::OctetString, guid, value), S_OK);
    EXPECT_EQ(std::string(value.m_bytes.begin(), value.m_bytes.end()), guid);
    EXPECT_TRUE(value.m_strText.empty());
    EXPECT_EQ(AdsValueToDirectory(value), guid);

    ASSERT_EQ(ConvertAdsValue(AdsType::CaseIgnoreString, "J\xc3\xb6rg", value), S_OK);
    EXPECT_EQ(value.m_strText, wxString(L"J\u00f6rg"));
    EXPECT_EQ(ConvertAdsValue(AdsType::CaseIgnoreString, "\xff\xfe", value), E_ADS_CANT_CONVERT_DATATYPE);
}
