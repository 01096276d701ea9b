// The alert and action engine with the second controller down.
#include "integration/TorvikQuellbrookSch/AlertEngineFixture.h"

#include "support/WithoutDc2.h"

using namespace alertengine;

using AlertEngineWithoutDc2 = WithoutDc2<AlertEngineTest>;

// With one controller silent, the newest logon may be unknown, so the run has to report each
// account without acting on it.
TEST_F(AlertEngineWithoutDc2, AControllerThatDoesNotAnswerLeavesEveryAccountAsItWasWithItsStatus)
{
    const std::string sam = AddUser("u");
    // Read before the run: the directory raises uSNChanged on every write to the object, so an
    // equal value afterwards rules out even a small attribute change.
    const std::string usn = Attribute(Dn(sam), "uSNChanged");
    RunDaysAhead(60, FourActions({"1", "1", "1", "1"}));

    EXPECT_EQ(Attribute(Dn(sam), "uSNChanged"), usn);
    // Still found under its old DN, the account was neither moved nor deleted.
    EXPECT_TRUE(LdapAdmin(PeerValue("TQB_DC1")).Exists(Dn(sam)));
    for (const char* folder : {"SetRandomPassLog", "DisableAccountLog", "MoveAccountLog", "DeleteAccountLog"})
        EXPECT_TRUE(LogLines(DayLog(folder)).empty()) << folder;

    auto mails = TakeMails();
    // The alert mail plus one for each of the four actions, sent although no action was performed.
    ASSERT_EQ(mails.size(), 5u);
    EXPECT_NE(mails[kAlertSubject].body.find(
                  "<font color=red>* Report may be Inaccurate because some following DCs were unavailable : DC2</font>"),
              std::string::npos)
        << mails[kAlertSubject].body;
    // The reset mail's wording has a full stop before "so" where the other three have a space,
    // hence its separate check.
    EXPECT_EQ(RowOf(TableRows(mails[kResetSubject].body), sam).at(5),
              "No action perform because some DCs are unavailable.so inactivity time may be wrong.");
    for (const char* subject : {kDisableSubject, kMoveSubject, kDeleteSubject})
        EXPECT_EQ(RowOf(TableRows(mails[subject].body), sam).at(5),
                  "No action perform because some DCs are unavailable so inactivity time may be wrong.")
            << subject;
}
