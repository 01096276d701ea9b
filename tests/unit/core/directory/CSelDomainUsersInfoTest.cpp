/*
 * Feeds single directory columns to ApplyAccountColumn and checks what each leaves in an account
 * record. The helpers build a column of one type from plain values, the tests apply it to a fresh
 * record, and the texts and dates are then compared as UTF-8 strings. Dates have three outcomes to
 * tell apart: converted, marked invalid, or left at the zero value of a new record. Tests whose
 * expected times depend on the local zone fix it with ScopedTimeZone first.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/directory/CSelDomainUsersInfo.h"
#include "support/ScopedTimeZone.h"

namespace
{
// Counted in 100-nanosecond steps from 1 January 1601 UTC: 13349786400 seconds times 10000000.
constexpr std::int64_t kJan15_2024_1000Utc = 133497864000000000;
// The largest signed 64-bit number, far past any date that can be shown.
constexpr std::int64_t kNeverExpires = 0x7FFFFFFFFFFFFFFF;

std::string S(const wxString& text)
{
    return text.utf8_string();
}

// An invalid date gets a fixed word instead of being formatted, while the zero date is valid and
// prints as 1899-12-30 00:00:00. That difference shows whether a column failed or left the date
// alone.
std::string Fields(const CDateTime& d)
{
    return d.IsValid() ? S(d.Format("%Y-%m-%d %H:%M:%S")) : "invalid";
}

// Fills the number and its decimal text alike, so a value is complete whichever of the two is
// read.
AdsColumn Large(const char* name, std::int64_t n)
{
    AdsValue v;
    v.m_type = AdsType::LargeInteger;
    v.m_nNumber = n;
    v.m_strText = std::to_string(n);
    return AdsColumn{name, AdsType::LargeInteger, {v}};
}

AdsColumn Integer(const char* name, std::int64_t n)
{
    AdsColumn c = Large(name, n);
    // The type is held by the column and by its value, and both must change or the two would
    // disagree.
    c.m_type = c.m_values[0].m_type = AdsType::Integer;
    return c;
}

// Gives one value per text, in the order listed, which matters for columns where only the first or
// the last value is used.
AdsColumn Text(const char* name, std::initializer_list<const char*> values, AdsType type = AdsType::CaseIgnoreString)
{
    AdsColumn c{name, type, {}};
    for (const char* text : values)
    {
        AdsValue v;
        v.m_type = type;
        v.m_strText = wxString::FromUTF8(text);
        c.m_values.push_back(v);
    }
    return c;
}

AdsColumn Time(const char* name, int y, int mo, int d, int h, int mi, int s)
{
    AdsValue v;
    v.m_type = AdsType::UTCTime;
    v.m_time = AdsUtcTime{y, mo, d, h, mi, s, 0};
    return AdsColumn{name, AdsType::UTCTime, {v}};
}
}

TEST(AccountRecord, NewRecordHasEmptyTextsAndValidZeroDates)
{
    const CSelDomainUsersInfo record;
    EXPECT_TRUE(record.name.empty() && record.lastLogonText.empty() && record.accountStatus.empty());
    for (const CDateTime* d : {&record.lastLogonTime, &record.whenChangedTime, &record.whenCreatedTime})
    {
        EXPECT_TRUE(d->IsValid());
        // Valid and zero together mean untouched; the tests below use this to see that a date was
        // not set.
        EXPECT_TRUE(d->IsZero());
    }
}

TEST(AccountRecord, LastLogonGivesTextAndDateInLocalTime)
{
    // India is 5 hours 30 minutes ahead of UTC with no summer time, so 10:00 UTC reads 15:30 on
    // any day the test runs.
    ScopedTimeZone india("Asia/Kolkata");
    const struct
    {
        std::int64_t ticks;
        const char* text;
        std::string date; // "zero" for the constructed date
    } cases[] = {
        {kJan15_2024_1000Utc, "01/15/2024,15:30:00", "2024-01-15 15:30:00"},
        {0, "Never Logon", "invalid"},
        // Past the range of dates: the text says so and the date keeps the constructed value.
        {kNeverExpires, "None", "1899-12-30 00:00:00"},
        {-5, "None", "1899-12-30 00:00:00"},
    };
    for (const auto& c : cases)
    {
        CSelDomainUsersInfo record;
        // Zero ticks and unusable ticks take different paths: zero writes "Never Logon" and makes
        // the date invalid, while a negative or too large number writes "None" and leaves the date
        // as constructed.
        ApplyAccountColumn(Large("lastLogon", c.ticks), record);
        EXPECT_EQ(S(record.lastLogonText), c.text) << c.ticks;
        EXPECT_EQ(Fields(record.lastLogonTime), c.date) << c.ticks;
    }
}

TEST(AccountRecord, AccountExpiresZeroAndNeverAreNoneAndOnlyTheTextIsSet)
{
    // With UTC as the local zone the expected text shows the same hour as the ticks.
    ScopedTimeZone utc("UTC");
    const struct
    {
        std::int64_t ticks;
        const char* text;
    } cases[] = {{0, "None"}, {kNeverExpires, "None"}, {kJan15_2024_1000Utc, "01/15/2024,10:00:00"}};
    for (const auto& c : cases)
    {
        CSelDomainUsersInfo record;
        // Zero means no expiry here and gives "None", unlike lastLogon, where the same number
        // gives "Never Logon".
        ApplyAccountColumn(Large("accountExpires", c.ticks), record);
        EXPECT_EQ(S(record.accountExpiresText), c.text) << c.ticks;
        // The record has ticks from only one column, so the last logon members must still be as
        // constructed.
        EXPECT_TRUE(record.lastLogonTime.IsZero());
        EXPECT_TRUE(record.lastLogonText.empty());
    }
}

TEST(AccountRecord, CreationAndChangeTimesAreShiftedByTheCurrentBias)
{
    ScopedTimeZone india("Asia/Kolkata");
    CSelDomainUsersInfo record;
    ApplyAccountColumn(Time("whenCreated", 2024, 1, 15, 10, 0, 0), record);
    // The shift can carry into another year: 20:00 on 31 December plus 5:30 is 01:30 on 1 January
    // 2024. The text uses a 12-hour clock without leading zeros, unlike the last logon text.
    ApplyAccountColumn(Time("whenChanged", 2023, 12, 31, 20, 0, 0), record);
    EXPECT_EQ(Fields(record.whenCreatedTime), "2024-01-15 15:30:00");
    EXPECT_EQ(S(record.whenCreatedText), "1/15/2024 3:30:00 PM");
    EXPECT_EQ(Fields(record.whenChangedTime), "2024-01-01 01:30:00");
    EXPECT_EQ(S(record.whenChangedText), "1/1/2024 1:30:00 AM");
}

TEST(AccountRecord, TimeThatCannotBeConvertedMarksTheDateInvalid)
{
    CSelDomainUsersInfo record;
    // The year 1500 lies before 1601, where Windows file times begin, and gives "None". The 30th
    // of February is no date at all and gives an empty text. Both dates end up invalid, so the
    // text alone tells the cases apart.
    ApplyAccountColumn(Time("whenCreated", 1500, 1, 1, 0, 0, 0), record);
    ApplyAccountColumn(Time("whenChanged", 2024, 2, 30, 0, 0, 0), record);
    EXPECT_EQ(S(record.whenCreatedText), "None");
    EXPECT_FALSE(record.whenCreatedTime.IsValid());
    EXPECT_EQ(S(record.whenChangedText), "");
    EXPECT_FALSE(record.whenChangedTime.IsValid());
}

TEST(AccountRecord, AccountTypeAndStatusFromTheirNumbers)
{
    const struct
    {
        std::int64_t accountType;
        // Bit 0x2 decides the status whatever other bits are set: 0x1002 and 0x10202 contain it
        // and give "Disable", 0x200 and 0x820 do not and give "Enable".
        std::int64_t control;
        const char* type;
        const char* status;
    } cases[] = {
        {805306368, 0x200, "user", "Enable"},
        {805306369, 0x1002, "computer", "Disable"},
        {805306370, 0x820, "", "Enable"}, // a trust account's type names neither
        {805306368, 0x10202, "user", "Disable"},
    };
    for (const auto& c : cases)
    {
        CSelDomainUsersInfo record;
        ApplyAccountColumn(Integer("sAMAccountType", c.accountType), record);
        ApplyAccountColumn(Integer("userAccountControl", c.control), record);
        EXPECT_EQ(S(record.accountType), c.type) << c.accountType;
        EXPECT_EQ(S(record.accountStatus), c.status) << c.control;
    }
}

TEST(AccountRecord, TextsTakeTheFirstValueAndObjectClassTheLast)
{
    CSelDomainUsersInfo record;
    ApplyAccountColumn(Text("name", {"WS-NEW02", "other"}), record);
    ApplyAccountColumn(Text("distinguishedName", {"CN=WS-NEW02,CN=Computers,DC=x"}, AdsType::DNString), record);
    // The classes run from the most general to the most specific. Taking the first would give
    // "top" for every account, and "user" also stands in a computer's list, so only the last one
    // names the kind.
    ApplyAccountColumn(Text("objectClass", {"top", "person", "organizationalPerson", "user", "computer"}), record);
    EXPECT_EQ(S(record.name), "WS-NEW02");
    EXPECT_EQ(S(record.distinguishedName), "CN=WS-NEW02,CN=Computers,DC=x");
    EXPECT_EQ(S(record.objectClass), "computer");
}

TEST(AccountRecord, ColumnOfAnotherTypeOrNameIsIgnored)
{
    CSelDomainUsersInfo record;
    ApplyAccountColumn(Integer("name", 7), record);
    // The name is right but the type is a string, so the value must not be read as zero ticks;
    // that would write "Never Logon" and make the date invalid, which the checks below would show.
    ApplyAccountColumn(Text("lastLogon", {"0"}), record);
    ApplyAccountColumn(Large("pwdLastSet", 0), record);
    // Column names are matched with their letter case.
    ApplyAccountColumn(Text("Name", {"wrong case"}), record);
    EXPECT_TRUE(record.name.empty());
    EXPECT_TRUE(record.lastLogonText.empty());
    EXPECT_TRUE(record.lastLogonTime.IsValid());
}

TEST(AccountRecord, ObjectGuidIsTheBracedRegistryText)
{
    // The first three groups are stored little-endian.
    const std::vector<unsigned char> bytes = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(S(FormatObjectGuid(bytes)), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // Anything but 16 bytes gives an empty text, not a partial one.
    EXPECT_EQ(S(FormatObjectGuid({1, 2, 3})), "");

    AdsValue v;
    v.m_type = AdsType::OctetString;
    v.m_bytes = bytes;
    CSelDomainUsersInfo record;
    ApplyAccountColumn(AdsColumn{"objectGUID", AdsType::OctetString, {v}}, record);
    // 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(record.objectGUID.length(), 38u);
    EXPECT_EQ(S(record.objectGUID), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

TEST(AccountRecord, ObjectGuidGivesTheJoinKeyWithOrWithoutItsText)
{
    const std::vector<unsigned char> bytes = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    // The key holds the bytes in stored order, without the swapping that the text needs.
    const ObjectGuidBytes key = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const struct
    {
        const char* name;
        // The kind decides whether the text is made as well: ObjectGuid gives key and text,
        // ObjectGuidKey the key alone.
        AccountColumn kind;
        std::vector<unsigned char> bytes;
        bool bKey;
        const char* text;
    } cases[] = {
        {"the scheduler's column", AccountColumn::ObjectGuid, bytes, true, "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
        {"the main program's column", AccountColumn::ObjectGuidKey, bytes, true, ""},
        {"not 16 bytes", AccountColumn::ObjectGuidKey, {1, 2, 3}, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AdsValue v;
        v.m_type = AdsType::OctetString;
        v.m_bytes = c.bytes;
        CSelDomainUsersInfo record;
        ApplyAccountColumn(c.kind, AdsColumn{"objectGUID", AdsType::OctetString, {v}}, record);
        EXPECT_EQ(record.hasGuidKey, c.bKey);
        // The key's content is compared only where one was set; for a value of the wrong length
        // just the flag and the empty text are checked.
        if (c.bKey)
        {
            EXPECT_EQ(record.guidKey, key);
        }
        EXPECT_EQ(S(record.objectGUID), c.text);
    }
}
