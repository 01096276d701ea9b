/*
 * Feeds a table of percent texts to NetworkWaitsAt and compares the five waits it returns, in
 * milliseconds, with each row. Whole numbers from 1 to 100 scale all five alike; a null, empty,
 * malformed or out-of-range text leaves the full waits.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "platform/process/NetworkWaits.h"

using std::chrono::milliseconds;

// The service's waits, and the shorter ones a test of the programs asks for; nothing lengthens one.
TEST(NetworkWaitsTest, APercentShortensEveryWaitAndNothingElseChangesThem)
{
    const struct
    {
        // For "20" the LDAP reply wait is 15000 * 20 / 100 = 3000. "20x" and " 20" show that the
        // whole text must be digits.
        const char* percent;
        long ldapReply, ldapBind, ldapOperation, smtpReply, smtpStep;
    } cases[] = {
        {nullptr, 15000, 60000, 120000, 30000, 120000},
        {"", 15000, 60000, 120000, 30000, 120000},
        {"100", 15000, 60000, 120000, 30000, 120000},
        {"20", 3000, 12000, 24000, 6000, 24000},
        {"1", 150, 600, 1200, 300, 1200},
        {"0", 15000, 60000, 120000, 30000, 120000},
        {"101", 15000, 60000, 120000, 30000, 120000},
        {"-5", 15000, 60000, 120000, 30000, 120000},
        {"20x", 15000, 60000, 120000, 30000, 120000},
        {" 20", 15000, 60000, 120000, 30000, 120000},
        {"99999999999999999999", 15000, 60000, 120000, 30000, 120000},
    };
    for (const auto& c : cases)
    {
        // A null has no text to show in a failure's message, so that row gets a label.
        SCOPED_TRACE(c.percent ? c.percent : "(none)");
        const NetworkWaits waits = NetworkWaitsAt(c.percent);
        EXPECT_EQ(waits.m_ldapReply, milliseconds(c.ldapReply));
        EXPECT_EQ(waits.m_ldapBind, milliseconds(c.ldapBind));
        EXPECT_EQ(waits.m_ldapOperation, milliseconds(c.ldapOperation));
        EXPECT_EQ(waits.m_smtpReply, milliseconds(c.smtpReply));
        EXPECT_EQ(waits.m_smtpStep, milliseconds(c.smtpStep));
    }
}
