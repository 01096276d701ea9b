// The alert and action engine against the test domain and the test mail server: what it changes
// in the directory, the logs and reset list it writes, and the mails it sends, with the clock set
// days ahead of the accounts it makes.
#include "integration/TorvikQuellbrookSch/AlertEngineFixture.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/directory/DirectoryWrites.h"
#include "core/directory/DomainConnection.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/SendReportMail.h"
#include "support/CapturedStandardError.h"
#include "support/Dc2Copies.h"
#include "support/DomainFixture.h"
#include "support/MimeParts.h"
#include "support/SmallProgramFolder.h"
#include "support/WithoutDc2.h"

using namespace alertengine;

// Walks one set of accounts through three runs, at 15, 25 and 40 days, against day counts of 10,
// 20, 30 and 35. The runs build on each other: the second relies on the resets the first recorded,
// the third on the accounts the second disabled. Changing one day number, or the order of the
// runs, changes what every later block must expect.
TEST_F(AlertEngineTest, EachActionTakesTheAccountsPastItsDaysWithLogsMailsAndTheResetList)
{
    // The two users differ in having an owner's address or not. The missing one is an empty field
    // in the action logs but "N/A" in the mail tables, and the checks below cover both forms.
    const std::string plain = AddUser("a");
    const std::string mailed = AddUser("b", "b.owner@quellbrook.test");
    const std::string kept = AddUser("k");
    const std::string computer = AddComputer("C");
    // The four counts are for the reset, the disable, the move and the delete, in that order. At
    // 15 days just the 10 is passed, at 25 the 20 as well, and at 40 all four.
    AlertRunRequest request = FourActions({"10", "20", "30", "35"});
    // Blanks, another letter case and an empty piece: the name still excludes its account.
    request.m_strExcluded = W("nobody, " + wxString(kept).Upper().ToStdString() + " ,,");
    // Both values are read before the first run, so that one account can be shown to have a new
    // password and the excluded one to have its old one.
    const std::string keptPwdLastSet = Attribute(Dn(kept), "pwdLastSet");
    const std::string plainPwdLastSet = Attribute(Dn(plain), "pwdLastSet");
    // An empty value here would differ from whatever is read after the run, and the check for a
    // new password would then pass without proving a reset.
    ASSERT_FALSE(plainPwdLastSet.empty());

    // 15 days on: only the new passwords.
    RunDaysAhead(15, request);
    EXPECT_EQ(Attribute(Dn(kept), "pwdLastSet"), keptPwdLastSet);
    EXPECT_NE(Attribute(Dn(plain), "pwdLastSet"), plainPwdLastSet);
    // The log path follows the fixture's clock, which the run has set 15 days ahead. After each
    // run the same call therefore names the file of another day, and holds just that run's lines.
    const auto resets = LogLines(DayLog("SetRandomPassLog"));
    // Two lines for the three accounts that are not excluded: the computer is old enough as well,
    // but a password reset takes users only.
    ASSERT_EQ(resets.size(), 2u);
    std::string resetList;
    for (const auto& line : resets)
    {
        // A log line has eight fields: name, type, DN, mail address, the action's detail, the
        // time, the last logon and a day count. The checks below address them by these positions.
        ASSERT_EQ(line.size(), 8u);
        EXPECT_EQ(line[1], "user");
        // The detail of a reset is the account's GUID in braces, 38 characters in all. The same
        // text goes into the reset list, by which later runs know the account.
        EXPECT_TRUE(std::regex_match(line[4], std::regex("\\{[0-9A-F-]{36}\\}"))) << line[4];
        EXPECT_EQ(line[6], "Never logon");
        EXPECT_EQ(line[7], "15");
        // The expected list is built from the log in the log's own order, so the comparison with
        // the file below checks the order of its entries as well as their text.
        resetList += line[4] + "\n";
    }
    // In the directory's order, which is not the order the accounts were made in.
    const auto ResetOf = [&](const std::string& sam) {
        for (const auto& line : resets)
            if (line[0] == sam)
                return line;
        // A name without a line gives an empty vector, which fails the size checks below before a
        // field is read by its index.
        return std::vector<std::string>();
    };
    ASSERT_EQ(ResetOf(plain).size(), 8u);
    ASSERT_EQ(ResetOf(mailed).size(), 8u);
    EXPECT_EQ(ResetOf(plain)[2], Dn(plain));
    EXPECT_EQ(ResetOf(plain)[3], "");
    EXPECT_EQ(ResetOf(mailed)[3], "b.owner@quellbrook.test");
    // The list is stored in two-byte characters with one GUID to a line, so the expected text is
    // converted before the bytes are compared.
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile")), LeBytes(resetList));
    EXPECT_TRUE(LogLines(DayLog("DisableAccountLog")).empty());

    auto mails = TakeMails();
    // One alert mail and one mail for the reset. The disable, move and delete are switched on too,
    // but with no account past their days they send nothing.
    ASSERT_EQ(mails.size(), 2u);
    const std::string alert = mails[kAlertSubject].body;
    EXPECT_NE(alert.find("Alert : Inactive Account Report<br>Domain Name : </b>QUELLBROOK"), std::string::npos) << alert;
    EXPECT_NE(alert.find("<br><b>Period : </b>Last 10 Days"), std::string::npos) << alert;
    // Four rows, the excluded account among them: the exclusion holds back the actions, not the
    // report of inactive accounts.
    EXPECT_EQ(TableRows(alert).size(), 4u) << alert;
    EXPECT_EQ(RowOf(TableRows(alert), kept), (std::vector<std::string>{kept, "user", "Never logon", "15", "N/A"}));
    EXPECT_EQ(RowOf(TableRows(alert), mailed),
              (std::vector<std::string>{mailed, "user", "Never logon", "15", "b.owner@quellbrook.test"}));
    const std::string reset = mails[kResetSubject].body;
    // The mail shows the exclusion list tidied: "nobody, K ,," becomes "nobody, K". Blanks around
    // a name and empty pieces are gone, while the letter case stays as it was typed.
    EXPECT_NE(reset.find("<br><b>Exclude Accounts : </b>nobody, " + wxString(kept).Upper().ToStdString() +
                         "<br><b>Generated on : </b>"),
              std::string::npos)
        << reset;
    const auto resetRows = TableRows(reset);
    ASSERT_EQ(resetRows.size(), 2u) << reset;
    // The new password is in the mail only, and the account logs on with it.
    const std::string newPassword = RowOf(resetRows, plain).at(5);
    EXPECT_TRUE(std::regex_match(newPassword, std::regex("\\{[0-9A-F-]{36}\\}"))) << newPassword;
    // The log holds two-byte characters, so the password is searched for in that form. A search
    // for the plain bytes would find nothing even if the password were there.
    EXPECT_EQ(ReadAllBytes(DayLog("SetRandomPassLog")).find(LeBytes(newPassword)), std::string::npos);
    wxString bindError;
    // A bind with the password taken from the mail proves that the mail carries the password the
    // directory accepted, not just text of the right shape.
    EXPECT_TRUE(TestDomainBind({Peer("TQB_DC1"), W("QUELLBROOK\\" + plain), W(newPassword)}, bindError))
        << bindError;

    // 25 days on: disabled, the reset accounts not reset again; not yet moved or deleted.
    RunDaysAhead(25, request);
    // 514 is the normal user account value 512 plus the disabled bit 2.
    for (const std::string& sam : {plain, mailed})
        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514") << sam;
    // The account name of a computer ends in a dollar sign that its CN lacks, so the last
    // character is dropped to form the DN. 4098 is the workstation value 4096 plus the disabled
    // bit 2.
    EXPECT_EQ(Attribute("CN=" + computer.substr(0, computer.size() - 1) + "," + m_unit, "userAccountControl"),
              "4098");
    EXPECT_EQ(Attribute(Dn(kept), "userAccountControl"), "512");
    // This is the file of day 25, so finding nothing in it means that this run reset nothing. The
    // lines of day 15 are in their own file.
    EXPECT_EQ(ReadAllBytes(DayLog("SetRandomPassLog")), "");
    const auto disables = LogLines(DayLog("DisableAccountLog"));
    // Both users and the computer, since a disable takes either type. The excluded user is the one
    // account left out.
    ASSERT_EQ(disables.size(), 3u);
    for (const auto& line : disables)
    {
        ASSERT_EQ(line.size(), 8u);
        EXPECT_EQ(line[4], "Disable");
    }
    // Lines come in the directory's order, so the computer's line is looked up by name and not by
    // position.
    const auto computerLine = std::find_if(disables.begin(), disables.end(),
                                           [&](const auto& line) { return line[0] == computer; });
    ASSERT_NE(computerLine, disables.end());
    EXPECT_EQ((*computerLine)[1], "computer");
    EXPECT_TRUE(LogLines(DayLog("MoveAccountLog")).empty());
    EXPECT_TRUE(LogLines(DayLog("DeleteAccountLog")).empty());

    mails = TakeMails();
    ASSERT_EQ(mails.size(), 2u);
    // The reset action is still on and set to notify, but it changed no account in this run, so it
    // has no mail to send.
    EXPECT_EQ(mails.count(kResetSubject), 0u);
    const auto disableRows = TableRows(mails[kDisableSubject].body);
    EXPECT_EQ(disableRows.size(), 3u);
    // The mail's columns are not the log's: name, type, DN, address, last logon and, last, the
    // result. The row checks throughout these tests take index 5 as the result.
    EXPECT_EQ(RowOf(disableRows, mailed),
              (std::vector<std::string>{mailed, "user", Dn(mailed), "b.owner@quellbrook.test", "Never logon",
                                        "Successfully Disable"}));
    EXPECT_TRUE(RowOf(disableRows, kept).empty());

    // 40 days on: the reset and disabled accounts are passed over; they are moved, and the delete
    // finds them in the target unit.
    RunDaysAhead(40, request);
    for (const std::string& sam : {plain, mailed})
    {
        // Both places have to be empty. An account missing from its old unit alone would merely
        // have been moved, and one missing from the target alone would never have got there.
        EXPECT_FALSE(LdapAdmin(PeerValue("TQB_DC1")).Exists(Dn(sam))) << sam;
        EXPECT_FALSE(LdapAdmin(PeerValue("TQB_DC1")).Exists(DnInTarget(sam))) << sam;
    }
    EXPECT_EQ(Attribute(Dn(kept), "userAccountControl"), "512");
    EXPECT_EQ(ReadAllBytes(DayLog("SetRandomPassLog")), "");
    const auto moves = LogLines(DayLog("MoveAccountLog"));
    ASSERT_EQ(moves.size(), 3u);
    const auto plainMove =
        std::find_if(moves.begin(), moves.end(), [&](const auto& line) { return line[0] == plain; });
    ASSERT_NE(plainMove, moves.end());
    // Logged at the run's time, as the scheduler's clock gives it.
    EXPECT_EQ(*plainMove, (std::vector<std::string>{plain, "user", Dn(plain), "", m_target,
                                                    m_fakes.m_clock.m_now.Format("%m/%d/%Y,%H:%M:%S").utf8_string(),
                                                    "Never logon", "40"}));
    const auto deletes = LogLines(DayLog("DeleteAccountLog"));
    ASSERT_EQ(deletes.size(), 3u);
    for (const auto& line : deletes)
    {
        ASSERT_EQ(line.size(), 8u);
        EXPECT_EQ(line[4], "Delete");
        // A delete in the same run logs the DN the account has after its move. A DN of the old
        // unit here would mean the delete worked from what the query found before the move.
        EXPECT_NE(line[2].find("," + m_target), std::string::npos) << line[2];
    }

    mails = TakeMails();
    // The alert, the move and the delete. The reset and the disable passed over every account and
    // so send nothing, which the two zero counts below confirm.
    EXPECT_EQ(mails.size(), 3u);
    // The target unit is one of the chosen units and lies below another: each account is taken once.
    EXPECT_EQ(TableRows(mails[kMoveSubject].body).size(), 3u) << mails[kMoveSubject].body;
    EXPECT_EQ(TableRows(mails[kDeleteSubject].body).size(), 3u) << mails[kDeleteSubject].body;
    EXPECT_EQ(mails.count(kResetSubject), 0u);
    EXPECT_EQ(mails.count(kDisableSubject), 0u);
    EXPECT_EQ(RowOf(TableRows(mails[kMoveSubject].body), plain),
              (std::vector<std::string>{plain, "user", Dn(plain), "N/A", "Never logon",
                                        "Successfully Moved to:-" + m_target}));
    // The deleted account appears under its DN in the target unit, while the move mail of the same
    // run shows the DN it left.
    EXPECT_EQ(RowOf(TableRows(mails[kDeleteSubject].body), mailed),
              (std::vector<std::string>{mailed, "user", DnInTarget(mailed), "b.owner@quellbrook.test", "Never logon",
                                        "Delete Successfully"}));
    EXPECT_EQ(ErrorFile(), "");
}

// A day count has to be a positive whole number exactly as written. Zero, a negative number,
// letters, nothing at all and " 30" with a blank in front are each refused; the blank is not
// trimmed away.
TEST_F(AlertEngineTest, DayCountsThatAreNotPositiveWholeNumbersActOnNothingAndSaySo)
{
    const std::string sam = AddUser("d");
    const struct
    {
        const char* days;
        const char* shown;
    } cases[] = {{"0", "0"}, {"-5", "-5"}, {"abc", "abc"}, {"", ""}, {" 30", " 30"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("days \"") + c.days + "\"");
        // Each case compares the whole error file, so what the case before it wrote has to go
        // first.
        fs::remove(Domain("error.txt"));
        AlertRunRequest request = Request();
        request.m_disable.m_bOn = true;
        request.m_disable.m_strDays = c.days;
        request.m_disable.m_bNotify = true;
        // At 60 days a lenient reading would show: " 30" taken as 30, or "-5" taken as 5, would
        // disable the account. That it stays at 512 proves the count was refused and not just too
        // high.
        RunDaysAhead(60, request);

        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512");
        EXPECT_TRUE(LogLines(DayLog("DisableAccountLog")).empty());
        const std::string text =
            std::string("Disable Account was not performed: its day count \"") + c.shown +
            "\" is not a positive whole number.";
        EXPECT_EQ(ErrorFile(), text + "\r\n");
        auto mails = TakeMails();
        // The alert mail alone goes, although the disable is set to notify. The reason for the
        // refusal is put into the alert mail, since an action that did not run has no mail of its
        // own.
        ASSERT_EQ(mails.size(), 1u);
        std::string shownText = text;
        // The mail body is HTML, so the quotes around the day count arrive as entities, while the
        // error file holds them as plain characters.
        shownText = std::regex_replace(shownText, std::regex("\""), "&quot;");
        EXPECT_NE(mails[kAlertSubject].body.find("<font color=red>" + shownText + "</font>"), std::string::npos)
            << mails[kAlertSubject].body;
    }
}

// A query counts as a whole: when one unit fails, the accounts already read from the others are
// dropped too, so no action works from a partial list.
TEST_F(AlertEngineTest, AQueryThatFailsMailsItsReasonAndActsOnNoAccountItFound)
{
    const std::string sam = AddUser("q");
    // The test's unit is read before the malformed one fails the query.
    m_units = {{"T", W(m_unit)}, {"Bad", "OU=Bad,,DC=quellbrook,DC=test"}};
    // With counts of 1 and the clock 60 days ahead, the account from the good unit would be taken
    // by every action if the partial result were used.
    AlertRunRequest request = FourActions({"1", "1", "1", "1"});
    RunDaysAhead(60, request);

    EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512");
    // Even the log's folder is missing, which shows that the action was not begun, rather than
    // begun and left without accounts.
    EXPECT_FALSE(fs::exists(Domain("LogData/DisableAccountLog")));
    EXPECT_FALSE(fs::exists(m_root.Path("prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile")));
    auto mails = TakeMails();
    ASSERT_EQ(mails.size(), 1u);
    const std::string body = mails[kAlertSubject].body;
    EXPECT_NE(body.find("The account query failed, so no action was performed: OU=Bad,,DC=quellbrook,DC=test: "
                        "An invalid dn syntax has been specified."),
              std::string::npos)
        << body;
    // The sentence for an empty result must be absent, or the reader would take a failed query for
    // a domain without inactive accounts.
    EXPECT_EQ(body.find("No Account found in given criteria."), std::string::npos) << body;
    EXPECT_TRUE(TableRows(body).empty()) << body;
    EXPECT_NE(ErrorFile().find("The account query failed"), std::string::npos);
    // Said in the mail and the error file: the day is run.
    EXPECT_TRUE(m_lastResult.m_bDayDone);
}

// A unit that is gone is skipped as long as another one is left; when none is left, nothing is
// done. In both cases the reader is told the units' names and the day counts as run.
TEST_F(AlertEngineTest, ARenamedUnitIsNamedOnceInTheErrorFileAndAnAlertOverNoUnitThatIsThereActsOnNothing)
{
    const std::string kept = AddUser("k");
    AlertRunRequest request = Request();
    // The three values are whether the action is on, its day count as text, and whether it sends a
    // mail.
    request.m_disable = {true, "5", true};
    LdapAdmin admin(PeerValue("TQB_DC1"));

    // The target unit renamed since it was chosen: the test's unit is still acted on.
    ASSERT_TRUE(admin.Rename(m_target, "OU=Renamed")) << admin.LastError();
    RunDaysAhead(60, request);
    EXPECT_EQ(Attribute(Dn(kept), "userAccountControl"), "514");
    EXPECT_EQ(LogLines(DayLog("DisableAccountLog")).size(), 1u);
    EXPECT_EQ(ErrorFile(), "The alert's units that could not be found were skipped: " + m_target + "\r\n");
    EXPECT_TRUE(m_lastResult.m_bDayDone);
    // The reader of each mail is told the unit was passed over, in its warning line.
    const std::string skipped =
        "<br><b><font color=red>* Units that could not be found were skipped: " + m_target + "</font></b><br>";
    auto mails = TakeMails();
    // The alert mail and the disable mail both carry the warning, since their readers need not be
    // the same and each one shows results that lack the missing unit.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(mails[kAlertSubject].body.find(skipped), std::string::npos) << mails[kAlertSubject].body;
    EXPECT_NE(mails[kDisableSubject].body.find(skipped), std::string::npos) << mails[kDisableSubject].body;
    fs::remove(Domain("error.txt"));

    // The test's unit renamed too, with an account in it that the disable would take.
    const std::string waiting = AddUser("w");
    const std::string away = "OU=Away" + m_strTest + "," + s_suiteUnit;
    ASSERT_TRUE(admin.Rename(m_unit, "OU=Away" + m_strTest)) << admin.LastError();
    // The directory raises uSNChanged whenever an entry is written, so an equal value later rules
    // out every change and not just a disable. It is read after the rename, because the account's
    // old DN is no longer valid.
    const std::string usn = Attribute("CN=" + waiting + "," + away, "uSNChanged");
    ASSERT_FALSE(usn.empty());
    // Another day than the run before, so that the log read below is a file of its own and cannot
    // hold the line of day 60.
    RunDaysAhead(61, request);
    EXPECT_EQ(Attribute("CN=" + waiting + "," + away, "uSNChanged"), usn);
    EXPECT_EQ(Attribute("CN=" + waiting + "," + away, "userAccountControl"), "512");
    EXPECT_TRUE(LogLines(DayLog("DisableAccountLog")).empty());
    // The units are named in the order they were chosen, parted by a semicolon and a blank. The
    // text differs from that of the partial case, as here no action was performed at all.
    EXPECT_EQ(ErrorFile(), "None of the alert's units could be found, so no action was performed: " + m_unit + "; " +
                               m_target + "\r\n");
    mails = TakeMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(TableRows(mails[kAlertSubject].body).empty()) << mails[kAlertSubject].body;
    EXPECT_NE(mails[kAlertSubject].body.find("<br><b><font color=red>* Units that could not be found were skipped: " +
                                             m_unit + "; " + m_target + "</font></b><br>"),
              std::string::npos)
        << mails[kAlertSubject].body;
    EXPECT_TRUE(m_lastResult.m_bDayDone);
}

// Without its folder or a whole connection file the engine cannot reach the domain. It must then
// change nothing, send nothing and leave the day open, so that a later pass can still run it.
TEST_F(AlertEngineTest, ARunWhoseDomainFolderOrConnectionFileIsGoneDoesNothingAndLeavesItsDay)
{
    const std::string sam = AddUser("g");
    const std::string connection = Domain("AdsSetting/AdsSettingFile");
    // The whole content is kept so that it can be put back after every case, whether the file was
    // deleted or cut to its first 10 bytes.
    const std::string whole = ReadAllBytes(connection);
    const struct
    {
        const char* name;
        std::function<void(AlertRunRequest&)> make;
    } cases[] = {
        {"the domain folder gone", [](AlertRunRequest& r) { r.m_strDomainFolder = "GONE"; }},
        {"the connection file gone", [&](AlertRunRequest&) { fs::remove(connection); }},
        {"the connection file cut", [&](AlertRunRequest&) { WriteAllBytes(connection, whole.substr(0, 10)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AlertRunRequest request = Request();
        request.m_disable = {true, "5", true};
        c.make(request);
        RunDaysAhead(10, request);
        // Put back right after the run, so that the next case fails for its own reason and not for
        // the damage of this one.
        WriteAllBytes(connection, whole);

        // An open day is the difference from a failed query, where the reason is mailed and the
        // day counts as run.
        EXPECT_FALSE(m_lastResult.m_bDayDone);
        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512");
        EXPECT_TRUE(m_store.Messages().empty());
        // The pass's own look at the domain names what lasts.
        EXPECT_EQ(ErrorFile(), "");
    }
}

// The log does not depend on the mail: with the mail settings gone, the account is still disabled
// and its line written, and just the notification is lost.
TEST_F(AlertEngineTest, ChangesAreLoggedWhenTheMailSettingsCannotBeRead)
{
    const std::string sam = AddUser("m");
    fs::remove(Domain("EmailSetting/selectEmailsettingfile"));
    AlertRunRequest request = Request();
    request.m_disable.m_bOn = true;
    request.m_disable.m_strDays = "5";
    request.m_disable.m_bNotify = true;
    RunDaysAhead(6, request);

    EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514");
    const auto lines = LogLines(DayLog("DisableAccountLog"));
    ASSERT_EQ(lines.size(), 1u);
    // The time is compared with itself, so the line can be matched as a whole without fixing the
    // moment it was written.
    EXPECT_EQ(lines[0], (std::vector<std::string>{sam, "user", Dn(sam), "", "Disable", lines[0][5], "Never logon", "6"}));
    EXPECT_TRUE(m_store.Messages().empty());
}

// Each controller keeps lastLogon for itself and does not replicate it. The engine therefore has
// to ask DC2 as well, where the accounts are still in another unit, and match them to the entries
// it read from DC1.
TEST_F(AlertEngineTest, UsersMovedOnDc1AloneKeepTheirLogonsAtDc2AndAreNotDisabled)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    // The pass runs 35 days on: the accounts are 35 days old then, and logged on at DC2 5 and 10
    // days before it. DC2 still holds them in the test's unit; DC1 has moved them to the target.
    constexpr int kAhead = 35;
    Dc2Copies units({s_suiteUnit, m_unit, m_target});
    ASSERT_TRUE(units.Made());
    const struct
    {
        const char* name;
        std::vector<AlertUnit> selected;
    } cases[] = {
        {"both units chosen", m_units},
        // DC2 holds them in no unit the template chose.
        {"only the unit they were moved into", {{"Target", W(m_target)}}},
    };
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The accounts of the first case stay in the target unit, so the second one needs names of
        // its own.
        const std::string tag = "m" + std::to_string(++nCase);
        const std::string five = AddUser(tag + "a");
        const std::string ten = AddUser(tag + "b");
        const std::string never = AddUser(tag + "c");
        // Copied before the move below, so that DC2 keeps them under the old DN. Made after it,
        // the copies would stand in the target and the case would not arise.
        ASSERT_TRUE(dc2copies::CopyToDc2({Dn(five), Dn(ten), Dn(never)}));
        // The times lie in the future of the real clock. 35 - 5 gives a logon 30 days from now,
        // which is 5 days before the pass; 35 - 10 gives 10 days before it. Both are under the
        // limit of 30, while the account without a logon counts as 35 days old.
        ASSERT_TRUE(dc2copies::SetLastLogons("dc2", {{Dn(five), dc2copies::TicksDaysFromNow(kAhead - 5)},
                                                     {Dn(ten), dc2copies::TicksDaysFromNow(kAhead - 10)}}));
        LdapAdmin admin(PeerValue("TQB_DC1"));
        for (const std::string& sam : {five, ten, never})
            ASSERT_TRUE(admin.Move(Dn(sam), m_target)) << admin.LastError();
        AlertRunRequest request = Request();
        request.m_disable = {true, "30", true};
        m_units = c.selected;
        RunDaysAhead(kAhead, request);

        EXPECT_EQ(Attribute(DnInTarget(five), "userAccountControl"), "512");
        EXPECT_EQ(Attribute(DnInTarget(ten), "userAccountControl"), "512");
        // Never logged on anywhere: the template does act on the unit.
        EXPECT_EQ(Attribute(DnInTarget(never), "userAccountControl"), "514");
        const auto lines = LogLines(DayLog("DisableAccountLog"));
        // One line, also in the second case, where the target unit still holds the first case's
        // accounts: two of them have their logons at DC2 and the third is disabled already, so it
        // is passed over.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].at(0), never);
        EXPECT_EQ(lines[0].at(2), DnInTarget(never));
        (void)TakeMails();
        // Both cases run on the same day and so share one log file. It is removed to let the next
        // case count its own lines.
        fs::remove(DayLog("DisableAccountLog"));
    }
}

namespace
{
/// A clock that restarts DC1 when the pass asks it the time of its second change, so that the
/// pass's connection drops between two changes.
class RestartingClock : public ISchedulerClock
{
public:
    explicit RestartingClock(const CDateTime& now) : m_now(now) {}
    // The interface makes this method const, which is why the two counters below are mutable.
    CDateTime Now() const override
    {
        // The first call is the pass's start; each change asks once, before it is made.
        if (++m_nCalls == 3)
            m_nRestart = RunSambaCtl("restart-dc1");
        // The time stays the same on every call, so the lines of the pass get one time and fall
        // into one day file.
        return m_now;
    }
    CDateTime m_now;
    mutable int m_nCalls = 0;
    // The exit status of the restart. It stays -1 until the third call, so a pass that asked for
    // the time less often fails the test's check for 0 instead of passing without a dropped
    // connection.
    mutable int m_nRestart = -1;
};
} // namespace

// The second change meets a connection that DC1 has closed. The engine has to connect again and go
// on, or the second account would stay enabled or be listed as failed.
TEST_F(AlertEngineTest, AConnectionThatDropsBetweenTwoChangesIsOpenedAgainAndThePassGoesOn)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    const std::string first = AddUser("x");
    const std::string second = AddUser("y");
    RestartingClock clock(CDateTime::Now().AddDays(6));
    // An engine of its own, because the fixture's engine reads the fixture's clock and would never
    // trigger the restart.
    CAlertActionEngine engine(clock);
    AlertRunRequest request = Request();
    // The engine is called directly here and not through the fixture's run helper, so the request
    // has to be given its units by hand.
    request.m_units = m_units;
    request.m_disable = {true, "5", true};
    (void)engine.RunAlertAndActions(request, StopToken::Program());

    ASSERT_EQ(clock.m_nRestart, 0) << "DC1 was not restarted during the pass";
    EXPECT_EQ(Attribute(Dn(first), "userAccountControl"), "514");
    EXPECT_EQ(Attribute(Dn(second), "userAccountControl"), "514");
    // The log's path is taken from the fixture's clock, which this pass did not use. It has to be
    // set to the pass's time before the path is asked for, or the file of the wrong day would be
    // read.
    m_fakes.m_clock.m_now = clock.m_now;
    EXPECT_EQ(LogLines(DayLog("DisableAccountLog")).size(), 2u);
    const auto rows = TableRows(TakeMails()[kDisableSubject].body);
    for (const std::string& sam : {first, second})
        EXPECT_EQ(RowOf(rows, sam).back(), "Successfully Disable") << sam;
}

// inetOrgPerson is derived from user, so such an entry has both among its classes. The type has to
// be found anywhere in the list; judging by the last value would give "inetOrgPerson" and leave
// the account out or name it wrongly.
TEST_F(AlertEngineTest, AnInetOrgPersonAccountIsDeletedLoggedAndListedLikeAPlainUser)
{
    const std::string person = AddUser("p", "p.owner@quellbrook.test", "inetOrgPerson");
    const std::string plain = AddUser("r");
    // The directory makes the person a user by derivation, with its own class as the last value.
    const std::vector<std::string> classes = LdapAdmin(PeerValue("TQB_DC1")).Read(Dn(person), "objectClass");
    ASSERT_FALSE(classes.empty());
    // These checks make sure the case is the intended one: the last class is not "user", but
    // "user" is in the list. Without that the test would prove nothing beyond a plain user.
    ASSERT_EQ(classes.back(), "inetOrgPerson");
    ASSERT_NE(std::find(classes.begin(), classes.end(), "user"), classes.end());

    AlertRunRequest request = Request();
    request.m_delete.m_bOn = true;
    request.m_delete.m_strDays = "35";
    request.m_delete.m_bNotify = true;
    RunDaysAhead(40, request);

    for (const std::string& sam : {person, plain})
        EXPECT_FALSE(LdapAdmin(PeerValue("TQB_DC1")).Exists(Dn(sam))) << sam;
    const auto deletes = LogLines(DayLog("DeleteAccountLog"));
    ASSERT_EQ(deletes.size(), 2u);
    const auto personLine =
        std::find_if(deletes.begin(), deletes.end(), [&](const auto& line) { return line.at(0) == person; });
    ASSERT_NE(personLine, deletes.end());
    // The type field says "user" for the person too, so logs and mails do not tell the two classes
    // apart. The time is compared with itself and stays unchecked.
    EXPECT_EQ(*personLine, (std::vector<std::string>{person, "user", Dn(person), "p.owner@quellbrook.test", "Delete",
                                                     (*personLine).at(5), "Never logon", "40"}));

    auto mails = TakeMails();
    const auto rows = TableRows(mails[kDeleteSubject].body);
    ASSERT_EQ(rows.size(), 2u) << mails[kDeleteSubject].body;
    EXPECT_EQ(RowOf(rows, person), (std::vector<std::string>{person, "user", Dn(person), "p.owner@quellbrook.test",
                                                             "Never logon", "Delete Successfully"}));
    EXPECT_EQ(RowOf(rows, plain),
              (std::vector<std::string>{plain, "user", Dn(plain), "N/A", "Never logon", "Delete Successfully"}));
    EXPECT_EQ(ErrorFile(), "");
}

// The target is opened before any account is touched. When that fails, each account the move would
// have taken is still listed with the reason, so the mail shows what was left undone.
TEST_F(AlertEngineTest, AMoveWhoseTargetUnitCannotBeOpenedTouchesNoAccountAndSaysSoForEach)
{
    const std::string plain = AddUser("n");
    const std::string mailed = AddUser("o", "o.owner@quellbrook.test");
    // The directory raises this number at each write to an entry, so equal values afterwards show
    // that not even a move that was made and undone took place.
    const std::map<std::string, std::string> usnBefore = {{plain, Attribute(Dn(plain), "uSNChanged")},
                                                          {mailed, Attribute(Dn(mailed), "uSNChanged")}};
    const std::string missing = "OU=Missing," + m_unit;
    // Guards the first case: if a unit of that name existed, the move would simply succeed.
    ASSERT_FALSE(LdapAdmin(PeerValue("TQB_DC1")).Exists(missing));
    const struct
    {
        const char* name;
        std::string target;
    } cases[] = {{"a unit that does not exist", missing}, {"a malformed name", "OU=Bad,," + m_unit}, {"no name", ""},
                   {"blanks", "  "}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AlertRunRequest request = Request();
        request.m_move.m_bOn = true;
        request.m_move.m_strDays = "5";
        request.m_strMoveTargetOU = W(c.target);
        request.m_move.m_bNotify = true;
        // At 10 days both accounts are past the count of 5, so the unusable target is the one
        // thing that keeps them where they are.
        RunDaysAhead(10, request);

        for (const std::string& sam : {plain, mailed})
        {
            EXPECT_TRUE(LdapAdmin(PeerValue("TQB_DC1")).Exists(Dn(sam))) << sam;
            EXPECT_EQ(Attribute(Dn(sam), "uSNChanged"), usnBefore.at(sam)) << sam;
        }
        EXPECT_TRUE(LogLines(DayLog("MoveAccountLog")).empty());

        auto mails = TakeMails();
        const std::string body = mails[kMoveSubject].body;
        const auto rows = TableRows(body);
        ASSERT_EQ(rows.size(), 2u) << body;
        EXPECT_EQ(RowOf(rows, plain), (std::vector<std::string>{plain, "user", Dn(plain), "N/A", "Never logon",
                                                                "Not attempted (target unit could not be opened)"}));
        EXPECT_EQ(RowOf(rows, mailed),
                  (std::vector<std::string>{mailed, "user", Dn(mailed), "o.owner@quellbrook.test", "Never logon",
                                            "Not attempted (target unit could not be opened)"}));
        // The total counts the accounts listed, not those changed: it is 2 although none was
        // moved.
        EXPECT_NE(body.find("<br><b>Total No. of Accounts : </b>2<br>"), std::string::npos) << body;
    }
}

/// The alert pass with the real engine on its seam, reading an action template that was cut short
/// in its disable block; a whole one would disable at 30 days, and the pass runs 10 days on, so a
/// count cut from "30" to "3" would take the account.
TEST_F(AlertEngineTest, AnActionTemplateCutShortInItsDayCountActsOnNothingThroughTheAlertPass)
{
    const std::string sam = AddUser("t");
    const std::string usn = Attribute(Dn(sam), "uSNChanged");
    // The alert is set to use the action template of this name, which is the file each case writes
    // below.
    WriteAlertSettings("Cut");
    fs::create_directories(Domain("ActionSetting"));

    const std::string whole = LeBytes("USER/COMPUTER\nSetRandPass No\nDisAcc Yes\n30\n1\nMoveOUs No\nDelAcc No\n");
    // The byte at which the day count starts. Each character takes two bytes, and the three lines
    // before it have 14, 15 and 11 characters with their line feeds, so the value is 80. The cuts
    // fall at 80, 82, 83 and 84.
    const size_t countAt = LeBytes("USER/COMPUTER\nSetRandPass No\nDisAcc Yes\n").size();
    // A cut at 82 leaves a readable "3" and one at 84 a complete "30", yet both are refused,
    // because the last line lacks its line feed. At 83 the size is odd, so the last character is
    // incomplete. The file's form is judged before its numbers are believed.
    const struct
    {
        const char* name;
        size_t size;
        const char* why;
    } cases[] = {{"before its day count", countAt, "the day count \"\" of \"DisAcc Yes\" is not a positive whole number"},
                 {"after the first digit of its day count", countAt + 2, "its last line has no line feed, so it was cut"},
                 {"inside the second digit of its day count", countAt + 3,
                  "it has an odd number of bytes, so it ends inside a character"},
                 {"after its day count, before the line feed", countAt + 4,
                  "its last line has no line feed, so it was cut"}};
    // The dialog gets the real engine but the fixture's clock, timers, workers and runner, so the
    // whole path from the settings to the directory runs at the time the test sets.
    SchedulerSeams seams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, m_engine, m_fakes.m_runner};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAllBytes(Domain("ActionSetting/Cut"), whole.substr(0, c.size));
        fs::remove(Domain("error.txt"));
        fs::remove(m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile"));
        // A day its day file marks done does not run again: each case is a day of its own.
        fs::remove_all(m_root.Path("prog/TempData/TQBKday"));
        m_fakes.m_clock.m_now = CDateTime::Now().AddDays(10);
        CTorvikQuellbrookSchDlg dlg(seams);
        dlg.OnInitDialog();
        // The pass has to have taken its run before the directory is read. Without that check an
        // unchanged account could also mean that nothing had run yet.
        ASSERT_TRUE(PassUntilRunsTaken(dlg, 1));
        ASSERT_EQ(dlg.AlertRuns().Rows().size(), 1u);

        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512");
        // An unchanged number shows that no write of any kind reached the account, such as a
        // disable that was made and then taken back.
        EXPECT_EQ(Attribute(Dn(sam), "uSNChanged"), usn);
        EXPECT_TRUE(LogLines(DayLog("DisableAccountLog")).empty());
        // The damaged template is named and runs no action; the alert itself still goes.
        EXPECT_EQ(ErrorFile(), "\"" + Domain("ActionSetting/Cut") + "\" is damaged: " + c.why + ". No action runs.\r\n");
        auto mails = TakeMails();
        ASSERT_EQ(mails.size(), 1u);
        const std::string body = mails[kAlertSubject].body;
        // The account is still reported as inactive: the alert's own list does not depend on the
        // action template.
        EXPECT_NE(RowOf(TableRows(body), sam).size(), 0u) << body;
    }
}

/// Accounts the engine must never change, in the directory's own places: the test reads them first
/// and stops unless they are exactly the accounts it means, so a fault cannot reach another account.
TEST_F(AlertEngineTest, ProtectedAccountsAreListedAsNotAttemptedAndLeftAsTheyWere)
{
    const std::string base = DomainBaseDN();
    // An account of the test's own that the directory marks as critical.
    const std::string critical = AddUser("crit");
    {
        std::string strError;
        // The flag is set after the account is made, and read back below, because without it the
        // engine would treat this account as an ordinary one and reset it.
        ASSERT_TRUE(ModifyOnDc1("dn: " + Dn(critical) +
                                    "\nchangetype: modify\nreplace: isCriticalSystemObject\nisCriticalSystemObject: TRUE\n",
                                strError))
            << strError;
    }
    ASSERT_EQ(Attribute(Dn(critical), "isCriticalSystemObject"), "TRUE");

    // Everything of CN=Users but the built-in accounts is excluded.
    std::string excluded;
    // Each name is followed by a comma, which is both the form the request's exclusion list takes
    // and what the search below uses to find the end of a name.
    for (const auto& account : DomainFixture::kAccounts)
        if (std::string(account.distinguishedName).find(",CN=Users,") != std::string::npos)
            excluded += std::string(account.samAccountName) + ",";
    m_units = {{"T", W(m_unit)}, {"Users", W("CN=Users," + base)}, {"Domain Controllers", W("OU=Domain Controllers," + base)}};
    {
        AccountQueryContext context(AccountQueryProgram::Scheduler);
        // Only accounts directly in the chosen units are collected. The engine does not reach into
        // child units that were not chosen, so this preview has to leave them out as well.
        context.m_bSubtree = 0;
        std::vector<wxString> unavailable;
        std::vector<wxString> unitDNs;
        for (const AlertUnit& unit : m_units)
            unitDNs.push_back(unit.m_strDistinguishedName);
        // The same collection the engine builds on is called here with the same three units, so
        // the list checked below is what the pass will meet, less the excluded names.
        ASSERT_TRUE(CollectOUAccounts(context, unavailable, unitDNs, "QUELLBROOK",
                                      {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")}));
        std::vector<std::string> left;
        for (const CSelDomainUsersInfo& account : context.m_accounts)
            if (excluded.find(account.sAMAccountName.utf8_string() + ",") == std::string::npos)
                left.push_back(account.sAMAccountName.utf8_string());
        std::sort(left.begin(), left.end());
        ASSERT_EQ(left, (std::vector<std::string>{"Administrator", "DC1$", "DC2$", "Guest", "krbtgt", critical}));
    }

    const char* watched[] = {"CN=Administrator,CN=Users,", "CN=Guest,CN=Users,", "CN=krbtgt,CN=Users,",
                             "CN=DC1,OU=Domain Controllers,", "CN=DC2,OU=Domain Controllers,"};
    // Not uSNChanged: the controller writes the administrator's lastLogon at every bind.
    const auto State = [&](const std::string& dn) {
        // The account flags, the time of the last password change and the DN in one text. Should
        // an account be disabled, reset, moved or deleted, at least one part read at its old DN
        // would differ.
        return Attribute(dn, "userAccountControl") + "/" + Attribute(dn, "pwdLastSet") + "/" +
               Attribute(dn, "distinguishedName");
    };
    std::map<std::string, std::string> before;
    for (const char* rdn : watched)
        before[rdn] = State(rdn + base);
    const std::string criticalBefore = State(Dn(critical));

    // Every action is on with a count of one day, and the run is 400 days ahead, so even the
    // administrator, whose logon is from today, is past each limit. Just the protection keeps
    // these accounts as they are.
    AlertRunRequest request = FourActions({"1", "1", "1", "1"});
    request.m_strExcluded = W(excluded);
    request.m_strMoveTargetOU = W(m_target);
    // The set-password pass sees the users; the others the controllers (enabled computers).
    request.m_setPassword.m_bNotify = true;
    RunDaysAhead(400, request);

    for (const char* rdn : watched)
        EXPECT_EQ(State(rdn + base), before[rdn]) << rdn;
    EXPECT_EQ(State(Dn(critical)), criticalBefore);
    for (const char* folder : {"SetRandomPassLog", "DisableAccountLog", "MoveAccountLog", "DeleteAccountLog"})
        EXPECT_TRUE(LogLines(DayLog(folder)).empty()) << folder;

    auto mails = TakeMails();
    const auto resetRows = TableRows(mails[kResetSubject].body);
    for (const std::string& sam : {std::string("Administrator"), std::string("Guest"), std::string("krbtgt"), critical})
    {
        const auto row = RowOf(resetRows, sam);
        // The row has to exist with all six columns. A protected account is shown with its reason
        // and not silently left out.
        ASSERT_EQ(row.size(), 6u) << sam;
        EXPECT_EQ(row[5], "Not attempted (protected account)") << sam;
    }
    for (const char* subject : {kDisableSubject, kMoveSubject, kDeleteSubject})
    {
        const auto rows = TableRows(mails[subject].body);
        for (const char* sam : {"DC1$", "DC2$"})
        {
            const auto row = RowOf(rows, sam);
            ASSERT_EQ(row.size(), 6u) << subject << " " << sam;
            EXPECT_EQ(row[5], "Not attempted (protected account)") << subject << " " << sam;
        }
        // No row may hold another result, so an account that is neither expected nor protected
        // would be noticed even if its name is not checked above.
        for (const auto& row : rows)
            EXPECT_EQ(row.at(5), "Not attempted (protected account)") << subject << " " << row.at(0);
    }
    // The administrator still logs on with the password it had.
    wxString bindError;
    EXPECT_TRUE(TestDomainBind({Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")}, bindError))
        << bindError;
}

// Four actions with two account types each. The reset with "COMPUTER ONLY" takes nothing, since it
// has no computers to act on; in the other cases exactly one of the two accounts is taken.
TEST_F(AlertEngineTest, EachActionTakesOnlyTheAccountTypeItsTemplateChooses)
{
    const struct
    {
        const char* type;
        // A pointer to the member that holds the action, so that one loop body can switch on a
        // different action for each case.
        AlertActionChoice AlertRunRequest::*action;
        const char* log;
        bool user;
        bool computer;
    } cases[] = {
        {"USER ONLY", &AlertRunRequest::m_setPassword, "SetRandomPassLog", true, false},
        {"COMPUTER ONLY", &AlertRunRequest::m_setPassword, "SetRandomPassLog", false, false},
        {"USER ONLY", &AlertRunRequest::m_disable, "DisableAccountLog", true, false},
        {"COMPUTER ONLY", &AlertRunRequest::m_disable, "DisableAccountLog", false, true},
        {"USER ONLY", &AlertRunRequest::m_move, "MoveAccountLog", true, false},
        {"COMPUTER ONLY", &AlertRunRequest::m_move, "MoveAccountLog", false, true},
        {"USER ONLY", &AlertRunRequest::m_delete, "DeleteAccountLog", true, false},
        {"COMPUTER ONLY", &AlertRunRequest::m_delete, "DeleteAccountLog", false, true},
    };
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.log);
        const std::string tag = "t" + std::to_string(++nCase);
        const std::string user = AddUser(tag + "u");
        const std::string computer = AddComputer(tag + "c");
        const std::string computerDn = "CN=" + computer.substr(0, computer.size() - 1) + "," + m_unit;
        // The flags and the password time together show a disable or a reset. Read at the old DN,
        // they would also be missing after a move or a delete.
        const std::string userBefore = Attribute(Dn(user), "userAccountControl") + Attribute(Dn(user), "pwdLastSet");
        const std::string computerBefore = Attribute(computerDn, "userAccountControl");
        // Only this case's two accounts are in its unit's reach.
        m_units = {{"T", W(m_unit)}};
        AlertRunRequest request = Request();
        request.m_strAccountType = c.type;
        (request.*c.action).m_bOn = true;
        (request.*c.action).m_strDays = "5";
        // Set in every case for simplicity, though only the move uses it.
        request.m_strMoveTargetOU = W(m_target);
        // The accounts of earlier cases are still in the unit and would be taken as well, so all
        // but this case's two are excluded.
        request.m_strExcluded = W(ExcludeAllBut({user, computer}));
        // The days run from 31 to 38. Each log is used by two cases, and a day of its own gives
        // each of them a separate file.
        RunDaysAhead(30 + nCase, request);

        std::set<std::string> logged;
        for (const auto& line : LogLines(DayLog(c.log)))
            logged.insert(line.at(0));
        std::set<std::string> expected;
        if (c.user)
            expected.insert(user);
        if (c.computer)
            expected.insert(computer);
        EXPECT_EQ(logged, expected);
        // The kind left out is as it was, where it was.
        if (!c.user)
        {
            // The value is read at the old DN, so it would differ not only after a disable or a
            // reset but also if the account had been moved or deleted.
            EXPECT_EQ(Attribute(Dn(user), "userAccountControl") + Attribute(Dn(user), "pwdLastSet"), userBefore);
        }
        if (!c.computer)
        {
            EXPECT_EQ(Attribute(computerDn, "userAccountControl"), computerBefore);
        }
        // The mails are taken though nothing checks them, so that they do not pile up for the next
        // case.
        TakeMails();
    }
}

// The alert and the actions are independent: the alert can be empty while an action changes an
// account, and a missing mail template costs the alert its table but does not stop an action or
// its mail.
TEST_F(AlertEngineTest, AQuietActionSendsNoMailAnEmptyAlertSaysSoAndAMissingTemplateSendsTheAlertWithoutItsTable)
{
    const std::string sam = AddUser("q");
    AlertRunRequest request = Request();
    // No account is that old, so the alert's list is empty, while the disable goes by its own
    // count of 5. The one number has no effect on the other.
    request.m_strInactiveDays = "100000";
    request.m_disable.m_bOn = true;
    request.m_disable.m_strDays = "5";
    request.m_disable.m_bNotify = false;
    RunDaysAhead(20, request);
    EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514");
    auto mails = TakeMails();
    // The change was made and logged, but with its notification off the alert is the one mail of
    // the run.
    ASSERT_EQ(mails.size(), 1u);
    const std::string alert = mails[kAlertSubject].body;
    EXPECT_TRUE(TableRows(alert).empty()) << alert;
    EXPECT_TRUE(std::regex_search(alert, std::regex("</TABLE>\r?\nNo Account found in given criteria\\.")))
        << alert;
    EXPECT_NE(alert.find("Total No. of Accounts : </b>0<br>"), std::string::npos) << alert;

    // A template that is not there is a damaged one: the alert goes without its table and says
    // why, and the actions still run and mail.
    const std::string other = AddUser("r");
    request.m_strEmailTemplate = "No Such Template";
    request.m_strInactiveDays = "10";
    request.m_disable.m_bNotify = true;
    // On this day the first account is disabled already and is passed over, so the disable mail is
    // about the second one.
    RunDaysAhead(21, request);
    EXPECT_EQ(Attribute(Dn(other), "userAccountControl"), "514");
    mails = TakeMails();
    ASSERT_EQ(mails.count(kAlertSubject), 1u);
    const std::string cut = mails[kAlertSubject].body;
    // No table at all, unlike the empty alert above, which keeps its table and says that no
    // account was found.
    EXPECT_EQ(cut.find("<TABLE"), std::string::npos) << cut;
    EXPECT_NE(cut.find("<b><font color=red>The alert mail template &quot;No Such Template&quot; cannot be read, so "
                       "this mail goes without its columns.</font></b><br>"),
              std::string::npos)
        << cut;
    ASSERT_EQ(mails.count(kDisableSubject), 1u);
    EXPECT_EQ(RowOf(TableRows(mails[kDisableSubject].body), other).at(5), "Successfully Disable");
}

// A new password is in two places after a run: the mail, which needs an encrypted connection, and
// a sealed copy on disk. The test first checks both with a server that offers TLS, then what
// happens with one that does not.
TEST_F(AlertEngineTest, TheSetPasswordMailGoesOverTlsOnlyAndLeavesNoClearPasswordOnDisk)
{
    const std::string sam = AddUser("p");
    AlertRunRequest request = Request();
    request.m_setPassword = {true, "5", true};
    RunDaysAhead(20, request);
    // Its copy is sealed: only the machine key opens it, and then it holds the password. Read
    // before the mails are taken, which clears the copies it compares.
    std::vector<std::string> copies;
    // The copies lie in subfolders, so the tree is searched for files whose name begins with the
    // name of set-password copies. Other mails' copies are not counted.
    for (const auto& entry : fs::recursive_directory_iterator(m_root.Path("prog/AlertLogData")))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(SET_PASSWORD_MAIL_COPY_NAME, 0) == 0)
            copies.push_back(entry.path().string());
    ASSERT_EQ(copies.size(), 1u);
    // The folder tells how the sending went. The same kind of copy lands under "Failed" in the
    // second half.
    EXPECT_NE(copies[0].find("/Success/"), std::string::npos) << copies[0];
    const std::string sealed = ReadAllBytes(copies[0]);
    auto mails = TakeMails();
    ASSERT_EQ(mails.count(kResetSubject), 1u);
    const std::string password = RowOf(TableRows(mails[kResetSubject].body), sam).at(5);
    ASSERT_TRUE(std::regex_match(password, std::regex("\\{[0-9A-F-]{36}\\}"))) << password;
    std::string opened;
    wxString error;
    ASSERT_TRUE(UnprotectData(sealed, opened, error)) << error;
    // The copy is the message as sent: its body quoted-printable, so a soft line break can fall
    // inside the password. Read it decoded.
    std::string copyText;
    // The parts are joined after decoding, so the password is found whichever part of the message
    // holds it.
    for (const MimePart& part : ParseWithEmailPackage(opened).parts)
        copyText += part.text;
    EXPECT_NE(copyText.find(password), std::string::npos);
    // Both forms are searched for, since text on disk may be in one-byte or two-byte characters
    // and a search for one does not find the other.
    EXPECT_EQ(sealed.find(password), std::string::npos);
    EXPECT_EQ(sealed.find(LeBytes(password)), std::string::npos);

    // No file the run left holds the password in clear, in either encoding.
    for (const auto& entry : fs::recursive_directory_iterator(m_root.Path("")))
        if (entry.is_regular_file())
        {
            // Soft line breaks taken out, so a quoted-printable copy cannot hide it.
            const std::string bytes =
                std::regex_replace(ReadAllBytes(entry.path().string()), std::regex("=\r\n"), "");
            EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(LeBytes(password)), std::string::npos) << entry.path();
        }

    // A server that offers no TLS gets no set-password mail; its copy is kept as failed.
    EmailSettings plain;
    plain.m_strServer = Peer("TQB_SMTP_HOST");
    plain.m_strPort = Peer("TQB_SMTP_PORT_PLAIN");
    plain.m_bAuthentication = false;
    plain.m_strSender = "scheduler@quellbrook.test";
    // This replaces the domain's mail settings, so from here on every mail goes through the server
    // port without TLS.
    ASSERT_TRUE(WriteEmailSettings(W(m_root.Path("prog/info/QUELLBROOK")), plain));
    // The first account is in the reset list by now and would not be reset again, so without a new
    // one there would be no set-password mail to refuse.
    const std::string second = AddUser("s");
    RunDaysAhead(21, request);
    mails = TakeMails();
    EXPECT_EQ(mails.count(kResetSubject), 0u);
    // The alert still goes over the same plain connection. The demand for TLS is on the mail with
    // the passwords alone.
    EXPECT_EQ(mails.count(kAlertSubject), 1u);
    size_t nFailed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_root.Path("prog/AlertLogData")))
        if (entry.is_regular_file() && entry.path().string().find(std::string("/Failed/") + SET_PASSWORD_MAIL_COPY_NAME) !=
                                                std::string::npos)
            ++nFailed;
    EXPECT_EQ(nFailed, 1u);
    // Said once in the domain's error file, by its copy, with the reason.
    const std::string errors = ErrorFile();
    const std::regex said("The mail \"" + m_root.Path("prog/AlertLogData/") + "[^\"]*/Failed/" +
                          SET_PASSWORD_MAIL_COPY_NAME + " [0-9_,]+\\.eml\" was not sent: The SMTP server " +
                          Peer("TQB_SMTP_HOST") + ":" + Peer("TQB_SMTP_PORT_PLAIN") + " [^\r\n]+\r\n");
    // The number of matches is counted, not just looked for, so that a second mention of the same
    // mail in the file would fail the test.
    EXPECT_EQ(std::distance(std::sregex_iterator(errors.begin(), errors.end(), said), std::sregex_iterator()), 1)
        << errors;
}

namespace
{
/// Every account of the domain outside the units other suites make while this one runs.
std::map<std::string, std::string> DomainAccounts(const std::string& suiteUnit)
{
    // Matches a unit directly under the domain whose name is "Tqb", letters and then digits, such
    // as "OU=TqbReports12,DC=...". Suites that run at the same time change accounts there, and
    // those changes would look like changes of this run.
    const std::regex otherSuite(".*OU=Tqb[A-Za-z]*[0-9]+,DC=.*");
    std::map<std::string, std::string> accounts;
    for (const auto& [dn, values] : LdapAdmin(PeerValue("TQB_DC1"))
                                        .Snapshot(DomainBaseDN(), "(objectClass=user)",
                                                  {"userAccountControl", "pwdLastSet", "objectGUID"}))
        if (dn.find(suiteUnit) != std::string::npos || !std::regex_match(dn, otherSuite))
            accounts[dn] = values;
    return accounts;
}
} // namespace

TEST_F(AlertEngineTest, ARunChangesOnlyTheAccountsItSelectsAndNoneOfAChildUnitNotChosen)
{
    const std::string child = "OU=Child," + m_unit;
    ASSERT_TRUE(LdapAdmin(PeerValue("TQB_DC1")).Add(child, {{"objectClass", {"organizationalUnit"}}}));
    const std::string inChild = "tqbe" + std::to_string(getpid()) + "n" + m_strTest + "kid";
    // 544 is the normal user value 512 plus 32, which lets an account exist without a password, as
    // none is given here.
    ASSERT_TRUE(LdapAdmin(PeerValue("TQB_DC1"))
                    .Add("CN=" + inChild + "," + child,
                         {{"objectClass", {"user"}}, {"sAMAccountName", {inChild}}, {"userAccountControl", {"544"}}}));
    const std::string a = AddUser("sa");
    const std::string b = AddUser("sb");
    // Taken after the last account is made, so that the accounts the test adds do not count as
    // changes of the run.
    const std::map<std::string, std::string> before = DomainAccounts(s_suiteUnit);
    // The child unit's account has to be in the snapshot. If the search had missed it, a change to
    // it would go unnoticed.
    ASSERT_EQ(before.count("CN=" + inChild + "," + child), 1u);

    m_units = {{"T", W(m_unit)}};
    AlertRunRequest request = Request();
    request.m_disable = {true, "5", true};
    // The unit is the one this test uses, but others may hold accounts too; excluding everything
    // else keeps the run to the two accounts whose change is expected.
    request.m_strExcluded = W(ExcludeAllBut({a, b}));
    RunDaysAhead(20, request);

    std::map<std::string, std::string> after = DomainAccounts(s_suiteUnit);
    std::vector<std::string> changed;
    // An account counts as changed when its DN is gone or one of the three attributes differs. The
    // next loop adds DNs that are new, so a moved account would appear twice, at its old and at
    // its new place.
    for (const auto& [dn, values] : before)
        if (after.count(dn) == 0 || after[dn] != values)
            changed.push_back(dn);
    for (const auto& [dn, values] : after)
        if (before.count(dn) == 0)
            changed.push_back(dn);
    std::sort(changed.begin(), changed.end());
    std::vector<std::string> expected = {Dn(a), Dn(b)};
    std::sort(expected.begin(), expected.end());
    // The comparison is exact in both directions: the two selected accounts have to be changed,
    // and no other account of the domain may be.
    EXPECT_EQ(changed, expected);
}

/// A move the directory refuses (the target unit already holds an entry of the account's name) is
/// named with the directory's reason and not logged; the other account moves, and the delete that
/// follows still runs on both.
TEST_F(AlertEngineTest, AChangeTheDirectoryRefusesIsNamedAndNotLoggedAndThePassGoesOn)
{
    const std::string refused = AddUser("fa");
    const std::string moved = AddUser("fb");
    LdapAdmin admin(PeerValue("TQB_DC1"));
    // A contact with the same CN takes up the DN the move would need, so the directory refuses the
    // move. A contact is no account, so the engine itself does not act on it.
    ASSERT_TRUE(admin.Add("CN=" + refused + "," + m_target, {{"objectClass", {"contact"}}})) << admin.LastError();
    AlertRunRequest request = Request();
    request.m_move = {true, "5", true};
    request.m_strMoveTargetOU = W(m_target);
    // The delete has the same count as the move and follows it in the same run, so it meets one
    // account that was moved and one that was not.
    request.m_delete = {true, "5", true};
    RunDaysAhead(20, request);

    auto mails = TakeMails();
    ASSERT_EQ(mails.count(kMoveSubject), 1u);
    const auto moveRows = TableRows(mails[kMoveSubject].body);
    EXPECT_EQ(RowOf(moveRows, refused).at(5), "  -- Extended Error --- LDAP Provider : Entry CN=" + refused + "," +
                                                  m_target + " already exists");
    EXPECT_EQ(RowOf(moveRows, moved).at(5), "Successfully Moved to:-" + m_target);
    std::vector<std::string> movedNames;
    for (const auto& line : LogLines(DayLog("MoveAccountLog")))
        movedNames.push_back(line.at(0));
    // The refused move leaves no line. The log holds changes that were made, while the mail also
    // shows those that were tried.
    EXPECT_EQ(movedNames, std::vector<std::string>{moved});

    ASSERT_EQ(mails.count(kDeleteSubject), 1u);
    const auto deleteRows = TableRows(mails[kDeleteSubject].body);
    // The delete has to know where each account is now: the refused one at its old DN, the moved
    // one in the target. A fixed assumption either way would miss one of them.
    EXPECT_EQ(RowOf(deleteRows, refused).at(2), Dn(refused));
    EXPECT_EQ(RowOf(deleteRows, moved).at(2), DnInTarget(moved));
    EXPECT_EQ(LogLines(DayLog("DeleteAccountLog")).size(), 2u);
    EXPECT_FALSE(admin.Exists(Dn(refused)));
    EXPECT_FALSE(admin.Exists(DnInTarget(moved)));
    // The contact that blocked the move is still there, so the delete of the account with the same
    // CN hit the account's own entry.
    EXPECT_TRUE(admin.Exists("CN=" + refused + "," + m_target));
}

// The log is opened before the first change, so that no change is made that could not be recorded.
// A log path that is a link, a FIFO or a second name of another file is refused, and the mail
// lists the account with that reason.
TEST_F(AlertEngineTest, AnActionLogThatCannotBeOpenedSafelyStopsTheActionBeforeAnyChange)
{
    const std::string sam = AddUser("l");
    fs::create_directories(m_root.Path("outside"));
    WriteAllBytes(m_root.Path("outside/secret"), "root only");
    AlertRunRequest request = Request();
    request.m_disable.m_bOn = true;
    request.m_disable.m_strDays = "5";
    request.m_disable.m_bNotify = true;
    // The clock is set before the log's path is taken, so that the path planted below is the file
    // of the day on which the runs take place.
    m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);
    const std::string dayLog = DayLog("DisableAccountLog");

    const struct
    {
        const char* name;
        std::function<void()> plant;
        const char* refusal;
    } plants[] = {
        {"the log folder a link", [&] {
             fs::create_directories(Domain("LogData"));
             fs::create_directory_symlink(m_root.Path("outside"), Domain("LogData/DisableAccountLog"));
         },
         "DisableAccountLog\" is refused: it is a symbolic link."},
        {"the day file a link", [&] {
             fs::create_directories(Domain("LogData/DisableAccountLog"));
             fs::create_symlink(m_root.Path("outside/secret"), dayLog);
         },
         "txt\" is refused: it is a symbolic link."},
        {"the day file a FIFO", [&] {
             fs::create_directories(Domain("LogData/DisableAccountLog"));
             ASSERT_EQ(::mkfifo(dayLog.c_str(), 0660), 0);
         },
         "txt\" is refused: it is not a regular file."},
        {"the day file a second name of another", [&] {
             fs::create_directories(Domain("LogData/DisableAccountLog"));
             fs::create_hard_link(m_root.Path("outside/secret"), dayLog);
         },
         "txt\" is refused: it has another name."},
    };
    for (const auto& plant : plants)
    {
        SCOPED_TRACE(plant.name);
        // Removing the tree takes away the link or second name, not the file outside that it leads
        // to. Each case then starts without a log folder.
        fs::remove_all(Domain("LogData"));
        fs::remove(Domain("error.txt"));
        plant.plant();
        RunDaysAhead(6, request);
        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512") << "changed without its log line";
        EXPECT_NE(ErrorFile().find("Disable Account was not performed: "), std::string::npos) << ErrorFile();
        EXPECT_NE(ErrorFile().find(plant.refusal), std::string::npos) << ErrorFile();
        const auto mails = TakeMails();
        ASSERT_EQ(mails.count(kDisableSubject), 1u);
        EXPECT_EQ(RowOf(TableRows(mails.at(kDisableSubject).body), sam).back(),
                  "Not performed: the action log cannot be written");
        // The file outside is unchanged, which shows that nothing was written through the link or
        // the second name before the refusal.
        EXPECT_EQ(ReadAllBytes(m_root.Path("outside/secret")), "root only");
        fs::remove_all(Domain("LogData")); // a second name keeps the link count up
        EXPECT_EQ(fs::hard_link_count(m_root.Path("outside/secret")), 1u);
        // Its only file is still the one the test put there, so no day file was created in the
        // folder the link leads to.
        EXPECT_EQ(std::vector<std::string>{"secret"}.size(),
                  static_cast<size_t>(std::distance(fs::directory_iterator(m_root.Path("outside")), {})));
    }

    // Without the plant the same run disables and logs, so the plant was what stopped it.
    fs::remove_all(Domain("LogData"));
    RunDaysAhead(6, request);
    EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514");
    EXPECT_EQ(LogLines(dayLog).size(), 1u);
}

// Here the log opens but the write fails, after the first change is made. The engine cannot take
// the change back, so it names the account in the error file and the mail and stops before it does
// more.
TEST_F(AlertEngineTest, AChangeWhoseLineCannotBeWrittenStopsThePassAndNamesTheAccount)
{
    const std::string first = AddUser("u1");
    const std::string second = AddUser("u2");
    AlertRunRequest request = Request();
    request.m_disable.m_bOn = true;
    request.m_disable.m_strDays = "5";
    request.m_disable.m_bNotify = false; // the mail tells of it all the same
    request.m_delete.m_bOn = true;
    request.m_delete.m_strDays = "5";
    request.m_delete.m_bNotify = true;
    m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);

    // The day file opens, but no line fits in it any more: the process may write no file past 1 MiB.
    const std::string dayLog = DayLog("DisableAccountLog");
    fs::create_directories(Domain("LogData/DisableAccountLog"));
    std::string filler;
    // The text is 26 bytes in two-byte characters, so the loop ends slightly past 1 MiB and the
    // resize below cuts it to exactly the limit. One more byte can then not be written.
    while (filler.size() < 1024 * 1024)
        filler += LeBytes("earlier line\n");
    filler.resize(1024 * 1024);
    WriteAllBytes(dayLog, filler);
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. With the hard limit as it was, the process is able to raise
    // the soft one again after the run.
    const struct rlimit limit{1024 * 1024, old.rlim_max};
    // By default this signal ends the process when a file would grow past the limit. Ignored, the
    // write returns an error instead, which is what the engine has to handle.
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    RunDaysAhead(6, request);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    // One account was disabled before the line failed; then nothing more was done, no delete either.
    const bool bFirstChanged = Attribute(Dn(first), "userAccountControl") == "514";
    const std::string changed = bFirstChanged ? first : second;
    const std::string untouched = bFirstChanged ? second : first;
    EXPECT_EQ(Attribute(Dn(changed), "userAccountControl"), "514");
    EXPECT_EQ(Attribute(Dn(untouched), "userAccountControl"), "512");
    // The size is the same as before, so no part of the failed line is left at the end of the
    // file.
    EXPECT_EQ(ReadAllBytes(dayLog).size(), 1024u * 1024u);
    const std::string unlogged = "The change to the account \"" + changed + "\" was made but could not be logged (";
    EXPECT_NE(ErrorFile().find(unlogged), std::string::npos) << ErrorFile();
    EXPECT_NE(ErrorFile().find("), so the pass stopped."), std::string::npos) << ErrorFile();
    const auto mails = TakeMails();
    // The delete was due for both accounts too. That it sent no mail shows that the stop holds for
    // the whole pass and not just for the action whose line failed.
    EXPECT_EQ(mails.count(kDeleteSubject), 0u);
    // The disable's notification is off, yet its mail goes, because the change that has no log
    // line must reach a reader.
    ASSERT_EQ(mails.count(kDisableSubject), 1u);
    const std::string& body = mails.at(kDisableSubject).body;
    EXPECT_NE(body.find("The change to the account &quot;" + changed + "&quot; was made but could not be logged ("),
              std::string::npos)
        << body;
    EXPECT_EQ(RowOf(TableRows(body), changed).back(), "Successfully Disable (not logged)");
    EXPECT_TRUE(RowOf(TableRows(body), untouched).empty());
}

TEST_F(AlertEngineTest, OddFieldsAreLoggedWithABlankAndAnExclusionEndingInANoBreakSpaceHolds)
{
    const std::string odd = AddUser("o", "a<<;Torvik;>>b@quellbrook.test");
    const std::string kept = AddUser("n");
    AlertRunRequest request = Request();
    request.m_disable.m_bOn = true;
    request.m_disable.m_strDays = "5";
    request.m_disable.m_bNotify = false;
    // A no-break space, as pasted text may carry, is trimmed like an ordinary blank. Otherwise the
    // name would match no account and the excluded user would be disabled.
    request.m_strExcluded = W(kept) + wxUniChar(0x00A0);
    RunDaysAhead(6, request);

    EXPECT_EQ(Attribute(Dn(odd), "userAccountControl"), "514");
    EXPECT_EQ(Attribute(Dn(kept), "userAccountControl"), "512");
    const auto lines = LogLines(DayLog("DisableAccountLog"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{odd, "user", Dn(odd), "a b@quellbrook.test", "Disable", lines[0][5],
                                                  "Never logon", "6"}));
    EXPECT_EQ(ErrorFile(), "");
}

// The reset list says whose password was reset before. If it cannot be read, that is unknown, and
// going on could reset accounts again, so the whole action is held back.
TEST_F(AlertEngineTest, AResetListThatIsThereButCannotBeReadResetsNoPassword)
{
    const std::string sam = AddUser("r");
    const std::string oldPwdLastSet = Attribute(Dn(sam), "pwdLastSet");
    const std::string list = m_root.Path("prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile");
    fs::create_directories(m_root.Path("prog/TempData/TQBKmaildata"));
    fs::create_directories(m_root.Path("outside"));
    const struct
    {
        const char* name;
        std::function<void()> plant;
        const char* refusal;
    } plants[] = {
        {"a symbolic link", [&] { fs::create_symlink(m_root.Path("outside/list"), list); },
         "\" is refused: it is a symbolic link.\r\n"},
        {"a second name of another file", [&] {
             WriteAllBytes(m_root.Path("outside/list"), "");
             fs::create_hard_link(m_root.Path("outside/list"), list);
         },
         "\" is refused: it has another name.\r\n"},
    };
    for (const auto& plant : plants)
    {
        SCOPED_TRACE(plant.name);
        fs::remove(list);
        // In the first case the link then leads to a file that does not exist. The engine has to
        // refuse it too, rather than treat it as a list that was not made yet.
        fs::remove(m_root.Path("outside/list"));
        fs::remove(Domain("error.txt"));
        plant.plant();
        AlertRunRequest request = Request();
        request.m_setPassword.m_bOn = true;
        request.m_setPassword.m_strDays = "5";
        request.m_setPassword.m_bNotify = true;
        RunDaysAhead(6, request);

        EXPECT_EQ(Attribute(Dn(sam), "pwdLastSet"), oldPwdLastSet);
        EXPECT_EQ(ErrorFile(), "Set Random Password was not performed: \"" + list + plant.refusal);
        const auto mails = TakeMails();
        ASSERT_EQ(mails.count(kResetSubject), 1u);
        EXPECT_EQ(RowOf(TableRows(mails.at(kResetSubject).body), sam).back(),
                  "Not performed: the reset list cannot be read");
        EXPECT_EQ(ReadAllBytes(m_root.Path("outside/list")), "");
        // The log file was not even made, so the refusal came before the action got as far as
        // opening its log.
        EXPECT_FALSE(fs::exists(DayLog("SetRandomPassLog")));
    }
}

namespace
{
/// Stops the process the way SIGKILL does, right after the directory answered the nth change.
class KillingObserver : public IChangeObserver
{
public:
    explicit KillingObserver(int nChange) : m_nChange(nChange) {}
    void BeforeChange(const wxString&) override {}
    void AfterAnswer(const wxString&) override
    {
        // At this point the directory holds the change but the log does not, the one moment at
        // which a stopped process leaves the two apart.
        if (++m_nAnswered == m_nChange)
            ::raise(SIGKILL);
    }

private:
    int m_nChange;
    int m_nAnswered = 0;
};
} // namespace

// The journal closes the gap between a change and its log line: it holds the change before it is
// made, and the next pass compares it with the directory and writes the missing line.
TEST_F(AlertEngineTest, ASchedulerKilledBetweenAChangeAndItsLineLogsThatChangeOnceWhenItRunsAgain)
{
    std::set<std::string> sams;
    AlertRunRequest request = DisableOfThree("k", sams);

    // The kill comes after the second of three changes: the first is logged, the second is made
    // but not logged, and the third is not reached.
    KillingObserver killer(2);
    request.m_pObserver = &killer;
    int status = 0;
    // The pass runs in a child process, so the signal ends just that one. What the next pass can
    // know of it is what is on disk and in the directory.
    ASSERT_NO_FATAL_FAILURE(RunForked(request, status));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the pass was not killed: " << status;
    std::vector<std::string> changed;
    for (const std::string& sam : sams)
        if (Attribute(Dn(sam), "userAccountControl") == "514")
            changed.push_back(sam);
    ASSERT_EQ(changed.size(), 2u);
    const std::multiset<std::string> loggedBefore = LoggedAccounts(LogLines(DayLog("DisableAccountLog")));
    ASSERT_EQ(loggedBefore.size(), 1u);
    // Of the two disabled accounts, the one without a line is the one whose change the kill cut
    // off. The order of the accounts is the directory's, so it has to be worked out.
    const std::string unlogged = loggedBefore.count(changed[0]) ? changed[1] : changed[0];

    // Started again: the killed pass's change is logged, the account it never reached is done.
    request.m_pObserver = nullptr;
    (void)m_engine.RunAlertAndActions(request, StopToken::Program());
    for (const std::string& sam : sams)
        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514") << sam;
    // A multiset keeps duplicates, so an account logged twice would fail here, just as one that is
    // missing would.
    EXPECT_EQ(LoggedAccounts(LogLines(DayLog("DisableAccountLog"))), std::multiset<std::string>(sams.begin(), sams.end()));
    EXPECT_EQ(ErrorFile(), "The change \"Disable Account\" to the account \"" + unlogged +
                               "\" was made but not logged when its pass stopped; it is logged now.\r\n");
    // Nothing is left open: a third pass writes nothing more.
    (void)m_engine.RunAlertAndActions(request, StopToken::Program());
    EXPECT_EQ(LogLines(DayLog("DisableAccountLog")).size(), 3u);
    // An empty journal means that each recorded change is settled, and it is what keeps the third
    // pass from writing another line.
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK")), "");
}

namespace
{
/// How a pass is cut short.
enum class Cut
{
    ProgramStop, ///< the program's stop request, as SIGTERM gives it
    Kill,        ///< SIGKILL
    RunStop      ///< the stop flag the run was handed
};

/// Stops the pass after the directory answered the nth change, as cut says.
class CuttingObserver : public IChangeObserver
{
public:
    CuttingObserver(int nChange, Cut cut) : m_nChange(nChange), m_cut(cut) {}
    void BeforeChange(const wxString&) override {}
    void AfterAnswer(const wxString&) override
    {
        // The observer acts at one answer exactly. Later answers, should the pass go on, do not
        // trigger it again.
        if (++m_nAnswered != m_nChange)
            return;
        if (m_cut == Cut::Kill)
            ::raise(SIGKILL);
        // The flag stops just the run it was handed to. A stop request to the program holds for
        // the whole process, so cases that use it run in a child process and leave the test's own
        // unaffected.
        if (m_cut == Cut::RunStop)
            m_bStop = true;
        else
            RequestProgramStop();
    }
    /// The stop of a run cut by Cut::RunStop.
    std::atomic<bool> m_bStop{false};

private:
    int m_nChange;
    Cut m_cut;
    int m_nAnswered = 0;
};
} // namespace

namespace
{
/// How many times each account is a row of the mails' tables.
std::map<std::string, int> RowCounts(const std::vector<std::string>& bodies)
{
    std::map<std::string, int> counts;
    // The counts run over all the mails given, so an account listed once in each of two mails gets
    // 2, just like one listed twice in the same mail.
    for (const std::string& body : bodies)
        for (const auto& row : TableRows(body))
            if (!row.empty())
                ++counts[row[0]];
    return counts;
}
} // namespace

// A pass that is cut short sends no action mail. The day stays open, and the pass that finishes it
// lists the earlier changes together with its own, so that a reader gets each change once and in a
// single mail.
TEST_F(AlertEngineTest, APassStoppedOrKilledMidwayLeavesItsDayAndTheNextRunFinishesItWithEachChangeInOneMail)
{
    // The result text of a change taken over from the earlier pass, with the time at which that
    // pass logged it. The finishing pass's own changes have the plain text.
    const std::regex earlier("Successfully Disable \\(\\d\\d/\\d\\d/\\d{4},\\d\\d:\\d\\d:\\d\\d, by a pass that "
                             "stopped before its mail\\)");
    const struct
    {
        const char* name;
        const char* tag;
        Cut cut;
    } cases[] = {
        {"stopped by the program", "cs", Cut::ProgramStop},
        {"killed", "ck", Cut::Kill},
        {"stopped by its caller", "cc", Cut::RunStop},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::set<std::string> sams;
        AlertRunRequest request = DisableOfThree(c.tag, sams);
        CuttingObserver cutter(2, c.cut);
        request.m_pObserver = &cutter;
        if (c.cut == Cut::RunStop)
        {
            // This case can run in the test's own process, because its stop is the observer's
            // flag, which belongs to this run and ends with it.
            const AlertRunResult cut = m_engine.RunAlertAndActions(request, StopToken(cutter.m_bStop));
            ASSERT_TRUE(cut.m_bCut && !cut.m_bDayDone) << "the stopped pass marked its day";
        }
        else
        {
            int status = 0;
            // The child's exit status carries the outcome back: 0 stands for a pass that left its
            // day open.
            ASSERT_NO_FATAL_FAILURE(RunForked(request, status));
            if (c.cut == Cut::Kill)
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            else
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << "the stopped pass marked its day: " << status;
        }
        size_t nChanged = 0;
        for (const std::string& sam : sams)
            nChanged += Attribute(Dn(sam), "userAccountControl") == "514" ? 1 : 0;
        ASSERT_EQ(nChanged, 2u);
        auto mails = TakeMails();
        // The alert mail goes before the actions begin, so the cut pass has sent it already. The
        // finishing pass must not send it again.
        ASSERT_EQ(mails.count(kAlertSubject), 1u);
        EXPECT_EQ(mails.count(kDisableSubject), 0u) << "the cut pass mailed its changes";

        request.m_pObserver = nullptr;
        const AlertRunResult finished = m_engine.RunAlertAndActions(request, StopToken::Program());
        EXPECT_TRUE(finished.m_bDayDone);
        for (const std::string& sam : sams)
            EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514") << sam;
        EXPECT_EQ(LoggedAccounts(LogLines(DayLog("DisableAccountLog"))),
                  std::multiset<std::string>(sams.begin(), sams.end()));
        mails = TakeMails();
        EXPECT_EQ(mails.count(kAlertSubject), 0u) << "the alert mail went twice";
        ASSERT_EQ(mails.count(kDisableSubject), 1u);
        const std::string& body = mails.at(kDisableSubject).body;
        EXPECT_NE(body.find("<b>Total No. of Accounts : </b>3<br>"), std::string::npos) << body;
        // Each of the three accounts is listed exactly once, whether its change was logged by the
        // cut pass, settled from the journal or made by the finishing pass.
        EXPECT_EQ(RowCounts({body}), (std::map<std::string, int>{{*sams.begin(), 1},
                                                                  {*std::next(sams.begin()), 1},
                                                                  {*sams.rbegin(), 1}}));
        int nEarlier = 0;
        for (const auto& row : TableRows(body))
        {
            if (std::regex_match(row.at(5), earlier))
                ++nEarlier;
            else
                EXPECT_EQ(row.at(5), "Successfully Disable") << row.at(0);
        }
        // Two of the three rows come from the cut pass. In the killed case that includes the
        // change whose line was written only when the next pass settled the journal.
        EXPECT_EQ(nEarlier, 2) << body;

        // The day is done: a run after it lists none of them again.
        (void)m_engine.RunAlertAndActions(request, StopToken::Program());
        mails = TakeMails();
        EXPECT_EQ(mails.count(kDisableSubject), 0u);
        fs::remove(Domain("error.txt"));
        fs::remove_all(Domain("LogData"));
    }
}

// A day cut short and finished after midnight, as a start on the next day runs it: the alert mail
// is not sent again, the changes of that day are listed from that day's file, and the run's own go
// into the file of the day it runs on.
TEST_F(AlertEngineTest, ADayCutShortAndFinishedTheNextDayListsEachChangeOnceFromBothDaysFiles)
{
    std::set<std::string> sams;
    AlertRunRequest request = DisableOfThree("cn", sams);
    // The day being run is fixed in the request. The clock moves on to the next day below, but the
    // pass is still finishing this one.
    request.m_runDay = m_fakes.m_clock.m_now.DateOnly();
    // The path is kept before the clock moves, since the same call names another file afterwards.
    const std::string cutDayFile = DayLog("DisableAccountLog");
    CuttingObserver cutter(2, Cut::ProgramStop);
    request.m_pObserver = &cutter;
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(RunForked(request, status));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Both changes are logged here. A requested stop lets the pass write the line of the change
    // just made, unlike a kill at the same moment, which leaves one line missing.
    ASSERT_EQ(LogLines(cutDayFile).size(), 2u);
    EXPECT_EQ(TakeMails().count(kAlertSubject), 1u);

    request.m_pObserver = nullptr;
    m_fakes.m_clock.m_now = m_fakes.m_clock.m_now.AddDays(1);
    EXPECT_TRUE(m_engine.RunAlertAndActions(request, StopToken::Program()).m_bDayDone);
    // The old file keeps its two lines and the new day's file gets one: a line goes into the file
    // of the day it is written on, even when the run is for an earlier day.
    EXPECT_EQ(LogLines(cutDayFile).size(), 2u);
    EXPECT_EQ(LogLines(DayLog("DisableAccountLog")).size(), 1u);
    const auto mails = TakeMails();
    EXPECT_EQ(mails.count(kAlertSubject), 0u) << "the alert mail of the day went twice";
    ASSERT_EQ(mails.count(kDisableSubject), 1u);
    std::map<std::string, int> once;
    for (const std::string& sam : sams)
        once[sam] = 1;
    EXPECT_EQ(RowCounts({mails.at(kDisableSubject).body}), once);
}

// Lines an earlier day left unmailed go into the next disable mail, from the line the day file
// names on; the entries of the mails that went and of the actions that are off are dropped.
TEST_F(AlertEngineTest, LinesAnEarlierDayLeftUnmailedAreListedOnceAndNoEntryIsKeptOnceTheMailsWent)
{
    std::set<std::string> sams;
    AlertRunRequest request = DisableOfThree("cu", sams);
    const std::string sep = "<<;Torvik;>>";
    // Builds a line in the log's form. The two separators in a row stand for an empty address
    // field, which has to be there for the later fields to keep their positions.
    const auto line = [&](const std::string& sam) {
        return sam + sep + "user" + sep + "CN=" + sam + ",OU=Gone,DC=quellbrook,DC=test" + sep + sep + "Disable" + sep +
               "12/01/2026,02:00:00" + sep + "95" + sep + "400\n";
    };
    fs::create_directories(Domain("LogData/DisableAccountLog"));
    WriteAllBytes(Domain("LogData/DisableAccountLog/12_01_2026.txt"),
                  LeBytes(line("mailedbefore") + line("leftunmailed")));
    fs::create_directories(m_root.Path("prog/TempData/TQBKday"));
    const std::string dayFile = m_root.Path("prog/TempData/TQBKday/QUELLBROOK");
    // The number after the file name counts the lines already mailed. With 1, the first of the two
    // lines is skipped and the second is listed. The entry for the move has no action to go with,
    // as the move is off in this request.
    WriteAllBytes(dayFile, "day\t2026-12-01\nalert\nunmailed\tdisable\t12_01_2026.txt\t1\n"
                           "unmailed\tmove\t11_30_2026.txt\t0\n");

    EXPECT_TRUE(m_engine.RunAlertAndActions(request, StopToken::Program()).m_bDayDone);
    auto mails = TakeMails();
    // The day file says that the alert went, but for the earlier day. The run's own day is another
    // one, so its alert is still due.
    EXPECT_EQ(mails.count(kAlertSubject), 1u) << "the alert of a day of its own did not go";
    ASSERT_EQ(mails.count(kDisableSubject), 1u);
    const auto rows = TableRows(mails.at(kDisableSubject).body);
    std::map<std::string, int> expected{{"leftunmailed", 1}};
    for (const std::string& sam : sams)
        expected[sam] = 1;
    EXPECT_EQ(RowCounts({mails.at(kDisableSubject).body}), expected);
    EXPECT_EQ(RowOf(rows, "leftunmailed").at(5),
              "Successfully Disable (12/01/2026,02:00:00, by a pass that stopped before its mail)");
    const std::string state = ReadAllBytes(dayFile);
    // No entry is left once the mail went, or the same line would be listed again in the next one.
    EXPECT_EQ(state.find("unmailed"), std::string::npos) << state;
    EXPECT_NE(state.find("\ndone\n"), std::string::npos) << state;
}

// A day file that cannot be read lists none of its lines, and says so where the administrator looks.
TEST_F(AlertEngineTest, AnEarlierDayFileThatCannotBeReadIsNamedOnceAndItsLinesAreNotListed)
{
    const std::string sep = "<<;Torvik;>>";
    const std::string line = "elsewhere" + sep + "user" + sep + "CN=elsewhere,OU=Gone,DC=quellbrook,DC=test" + sep +
                             sep + "Disable" + sep + "12/01/2026,02:00:00" + sep + "95" + sep + "400\n";
    const std::string dayLog = Domain("LogData/DisableAccountLog/12_01_2026.txt");
    const struct
    {
        const char* name;
        const char* tag;
        std::function<void()> plant;
    } plants[] = {
        {"a link to a file elsewhere", "dl",
         [&] {
             WriteAllBytes(m_root.Path("outside-day"), LeBytes(line));
             // A link is refused here too. Followed, it would bring lines of a file from elsewhere
             // into the mail as if the engine had made those changes.
             fs::create_symlink(m_root.Path("outside-day"), dayLog);
         }},
        {"a folder", "df", [&] { fs::create_directories(dayLog); }},
    };
    for (const auto& plant : plants)
    {
        SCOPED_TRACE(plant.name);
        std::set<std::string> sams;
        AlertRunRequest request = DisableOfThree(plant.tag, sams);
        // Cleared after the accounts are made and before the plant, so that the log folder holds
        // nothing but the unreadable file.
        fs::remove_all(Domain("LogData"));
        fs::remove(Domain("error.txt"));
        fs::remove(m_root.Path("outside-day"));
        fs::create_directories(Domain("LogData/DisableAccountLog"));
        plant.plant();
        fs::create_directories(m_root.Path("prog/TempData/TQBKday"));
        WriteAllBytes(m_root.Path("prog/TempData/TQBKday/QUELLBROOK"),
                      "day\t2026-12-01\nalert\nunmailed\tdisable\t12_01_2026.txt\t0\n");

        // A day file that cannot be read does not hold the new day open. The run's own changes are
        // made and mailed, and the lost lines are noted once.
        EXPECT_TRUE(m_engine.RunAlertAndActions(request, StopToken::Program()).m_bDayDone);
        auto mails = TakeMails();
        ASSERT_EQ(mails.count(kDisableSubject), 1u);
        const std::map<std::string, int> counts = RowCounts({mails.at(kDisableSubject).body});
        for (const std::string& sam : sams)
            EXPECT_EQ(counts.count(sam), 1u) << sam;
        EXPECT_EQ(counts.count("elsewhere"), 0u);
        const std::string errors = ErrorFile();
        const std::string note = "Its changes that no notification mail listed yet are not listed.";
        const size_t at = errors.find(note);
        ASSERT_NE(at, std::string::npos) << errors;
        // The search starts again one character after the first hit, so a second copy of the
        // sentence would be found.
        EXPECT_EQ(errors.find(note, at + 1), std::string::npos) << "said twice: " << errors;
        // Goes back to the start of the line that holds the sentence, or to the start of the file
        // if no line feed comes before it. The day file's path has to be in that same line, so
        // that the reader knows which file is meant.
        const size_t lineStart = errors.rfind('\n', at) == std::string::npos ? 0 : errors.rfind('\n', at) + 1;
        EXPECT_NE(errors.substr(lineStart, at - lineStart).find("\"" + dayLog + "\""), std::string::npos) << errors;
    }
}

namespace
{
/// Fills the disk right after the directory answered the pass's first change.
class FillingObserver : public IChangeObserver
{
public:
    explicit FillingObserver(SmallProgramFolder& folder) : m_folder(folder) {}
    void BeforeChange(const wxString&) override {}
    void AfterAnswer(const wxString& strAccount) override
    {
        // Only the first answer fills the disk. The name kept here is that of the account whose
        // log line can then not be written.
        if (!m_strFirst.empty())
            return;
        m_strFirst = strAccount.utf8_string();
        m_folder.Fill();
    }
    std::string m_strFirst;

private:
    SmallProgramFolder& m_folder;
};
} // namespace

// Three passes over one day: on the disk that fills up, on the still full disk, and with space
// again. The change made when the disk filled must be logged once, no later change may be made
// without a record, and each change is mailed once.
TEST_F(AlertEngineTest, ADiskFilledDuringAPassLeavesNoTornLineAndEveryChangeIsLoggedOnceWhenSpaceIsBack)
{
    std::set<std::string> sams;
    AlertRunRequest request = DisableOfThree("f", sams);

    SmallProgramFolder small(m_root.Path("prog"), "1m");
    TQB_REQUIRE_CONDITION(small.Error() != EPERM, "mounting a file system needs the right to");
    ASSERT_EQ(small.Error(), 0) << std::strerror(small.Error());
    // A day file of an earlier pass that ends two bytes short of its second page: the next line is
    // torn when no page is left for the rest of it.
    const std::string dayLog = DayLog("DisableAccountLog");
    fs::create_directories(fs::path(dayLog).parent_path());
    const std::string earlier = "earlier<<;Torvik;>>user<<;Torvik;>>CN=earlier<<;Torvik;>><<;Torvik;>>Disable<<;Torvik;>>"
                                "01/01/2026,00:00:00<<;Torvik;>>95<<;Torvik;>>";
    // 4095 characters with the line feed are 8190 bytes, two short of two pages of 4096. The first
    // two bytes of the next line still fit into the page that exists, while the rest needs a page
    // the full disk cannot give.
    const std::string padded = earlier + std::string(4095 - earlier.size() - 1, '4') + "\n";
    WriteAllBytes(dayLog, LeBytes(padded));
    ASSERT_EQ(ReadAllBytes(dayLog).size(), 8190u);

    FillingObserver filler(small);
    request.m_pObserver = &filler;
    // With the disk full, the error file in the program's folder cannot be written either. The
    // message goes to standard error, which is captured in a file outside that folder.
    CapturedStandardError standardError(m_root.Path("stderr.txt"));
    const AlertRunResult cut = m_engine.RunAlertAndActions(request, StopToken::Program());
    const std::string noted = standardError.Text();
    ASSERT_FALSE(filler.m_strFirst.empty()) << "no change was made";
    EXPECT_FALSE(cut.m_bDayDone) << "the day a full disk cut short was marked";
    // Read from the server: the copies the full disk cut short are not what was sent.
    std::vector<std::string> disableMails;
    int nAlertMails = 0;
    for (const SmtpStoredMessage& message : m_store.Messages())
    {
        const ReceivedMail mail = ReadReceivedMail(message.raw);
        nAlertMails += mail.subject == kAlertSubject ? 1 : 0;
        if (mail.subject == kDisableSubject)
            disableMails.push_back(mail.body);
    }
    m_store.Clear();
    // The mails and their copies on disk are cleared together, because the later check of the
    // mails compares the two.
    fs::remove_all(m_root.Path("prog/AlertLogData"));
    EXPECT_EQ(nAlertMails, 1);
    EXPECT_EQ(Attribute(Dn(filler.m_strFirst), "userAccountControl"), "514");
    // The two bytes that did fit were taken back, so the file ends at a whole line and the next
    // line starts cleanly.
    EXPECT_EQ(ReadAllBytes(dayLog).size(), 8190u) << "what the full disk cut short is still there";
    EXPECT_NE(noted.find("The change to the account \"" + filler.m_strFirst + "\" was made but could not be logged ("),
              std::string::npos)
        << noted;
    EXPECT_NE(noted.find("No space left on device"), std::string::npos) << noted;

    // Still full: the change it could not log holds the day open, and no other change is made.
    {
        // What the cut pass freed (its temporary files) is filled again.
        small.Fill();
        CapturedStandardError stillFull(m_root.Path("stderr2.txt"));
        EXPECT_FALSE(m_engine.RunAlertAndActions(request, StopToken::Program()).m_bDayDone);
    }
    size_t nDisabled = 0;
    for (const std::string& sam : sams)
        nDisabled += Attribute(Dn(sam), "userAccountControl") == "514" ? 1 : 0;
    // One account as before: with a change that it cannot log still open in the journal, the pass
    // makes no further one.
    EXPECT_EQ(nDisabled, 1u);
    EXPECT_TRUE(m_store.Messages().empty()) << "a pass on the full disk mailed";

    // Space back: the change the full disk left unlogged is logged, and the pass does the rest.
    small.Free();
    request.m_pObserver = nullptr;
    EXPECT_TRUE(m_engine.RunAlertAndActions(request, StopToken::Program()).m_bDayDone);
    for (const std::string& sam : sams)
        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514") << sam;
    // One alert mail for the day, and every change in one disable mail.
    const auto mails = TakeMails();
    EXPECT_EQ(mails.count(kAlertSubject), 0u) << "the alert mail went twice";
    // The first change may be listed in a mail of the cut pass or in the last one, so the rows of
    // all the disable mails are counted together and each account has to come to one.
    if (mails.count(kDisableSubject))
        disableMails.push_back(mails.at(kDisableSubject).body);
    std::map<std::string, int> once;
    for (const std::string& sam : sams)
        once[sam] = 1;
    EXPECT_EQ(RowCounts(disableMails), once);
    std::multiset<std::string> expected(sams.begin(), sams.end());
    // The line that was there before the test's passes has to be intact as well, so its name is
    // expected along with the three accounts.
    expected.insert("earlier");
    EXPECT_EQ(LoggedAccounts(LogLines(dayLog)), expected);
    EXPECT_NE(ErrorFile().find("The change \"Disable Account\" to the account \"" + filler.m_strFirst +
                               "\" was made but not logged when its pass stopped; it is logged now.\r\n"),
              std::string::npos)
        << ErrorFile();
}

// Four records cover the four outcomes: a change that was not made, one made but not logged, one
// whose account is gone, and one that has its line already. The directory and the log decide, not
// the record.
TEST_F(AlertEngineTest, APassFirstSettlesWhatAStoppedPassLeftInTheJournalByWhatTheDirectoryShows)
{
    // Set before the records are made, since they carry the name of this day's log file and the
    // pass has to find the existing line in it.
    m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);
    const std::string enabled = AddUser("j1");
    const std::string reset = AddUser("j2");
    const std::string gone = AddUser("j3");
    const std::string logged = "tqbe" + std::to_string(getpid()) + "n" + m_strTest + "j4";
    LdapAdmin admin(PeerValue("TQB_DC1"));
    // Made in the disabled state, 514, so that the directory agrees with both the record and the
    // log line written for it below.
    ASSERT_TRUE(admin.Add(Dn(logged), {{"objectClass", {"user"}}, {"sAMAccountName", {logged}},
                                       {"userAccountControl", {"514"}}}))
        << admin.LastError();
    const std::string before = Attribute(Dn(reset), "pwdLastSet");

    // Records of the earlier build, without the GUID field: a reset's GUID is its detail. The
    // reset's time is before the reset is made, as its pass wrote it.
    const std::string recorded = ActionLogTime(CDateTime::Now()).utf8_string();
    const auto entry = [&](ActionLogKind kind, const std::string& sam, const std::string& detail) {
        JournalEntry e;
        e.m_kind = kind;
        e.m_strDayFile = ActionLogDayFileName(m_fakes.m_clock.m_now);
        e.m_record = {W(sam), "user", W(Dn(sam)), wxString(), W(detail), W(recorded), "Never logon", "6"};
        // For a reset the record holds the time of the password change as it was before. A
        // different value in the directory later shows that the reset was made; a disable needs
        // none, as the account's flags show it.
        e.m_strBefore = kind == ActionLogKind::SetRandomPassword ? W(before) : wxString();
        return e;
    };
    const std::string guid = admin.Guid(Dn(reset));
    ASSERT_EQ(guid.size(), 38u);
    std::vector<JournalEntry> entries = {entry(ActionLogKind::Disable, enabled, "Disable"),
                                         entry(ActionLogKind::SetRandomPassword, reset, guid),
                                         entry(ActionLogKind::Disable, gone, "Disable"),
                                         entry(ActionLogKind::Disable, logged, "Disable")};
    {
        // The inner block closes the journal before the pass opens the same file.
        CActionJournal journal(ActionJournalPath(W(m_root.Path("prog/")), "QUELLBROOK"));
        for (JournalEntry& e : entries)
            ASSERT_TRUE(journal.Begin(e));
    }
    // What the stopped pass did after its records: a reset made, an account deleted by someone,
    // a disable whose line was written.
    AdsSession session(Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"));
    wxString strPassword;
    ASSERT_EQ(SetRandomPassword(session, W(Dn(reset)), strPassword), S_OK);
    ASSERT_TRUE(admin.DeleteTree(Dn(gone))) << admin.LastError();
    fs::create_directories(Domain("LogData/DisableAccountLog"));
    WriteAllBytes(DayLog("DisableAccountLog"), LeBytes(ComposeActionLogLine(entries[3].m_record).utf8_string() + "\n"));

    // No action is switched on in this request. What follows comes from settling the journal
    // alone, which a pass does first in any case.
    RunDaysAhead(6, Request());
    const std::string error = ErrorFile();
    // Three notes for four records, in the journal's order. The fourth record already has its line
    // in the log, so it is closed without a word.
    EXPECT_EQ(error, "The change \"Disable Account\" to the account \"" + enabled +
                         "\" was not made before its pass stopped; nothing is logged for it.\r\n"
                         "The change \"Set Random Password\" to the account \"" + reset +
                         "\" was made but not logged when its pass stopped; it is logged now. Its new password is only "
                         "in the set-password mail of that pass, if it sent one.\r\n"
                         "What became of the change \"Disable Account\" to the account \"" + gone +
                         "\" cannot be read: the directory holds no such account any more, so nothing is logged for "
                         "it.\r\n");

    const auto resets = LogLines(DayLog("SetRandomPassLog"));
    ASSERT_EQ(resets.size(), 1u);
    // The line has the time from the record, not that of the pass that settled it, so the log
    // tells when the change was made.
    EXPECT_EQ(resets[0], (std::vector<std::string>{reset, "user", Dn(reset), "", guid, recorded, "Never logon", "6"}));
    EXPECT_EQ(LogLines(DayLog("DisableAccountLog")).size(), 1u);
    // The settled reset goes into the reset list as well. Without that, a later pass would take
    // the account for one that still needs a new password.
    EXPECT_EQ(Narrow(ReadAllBytes(m_root.Path("prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile"))),
              guid + "\n");
    EXPECT_EQ(Attribute(Dn(enabled), "userAccountControl"), "512");
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK")), "");
}

// Every change needs its record in the journal first. If the journal is a link or has a second
// name, it is refused and the account stays as it is, even though the log itself could be written.
TEST_F(AlertEngineTest, AJournalThatCannotBeWrittenSafelyStopsEveryChangeBeforeItIsMade)
{
    const std::string sam = AddUser("jl");
    fs::create_directories(m_root.Path("outside"));
    WriteAllBytes(m_root.Path("outside/journal"), "root only");
    fs::create_directories(m_root.Path("prog/TempData/TQBKjournal"));
    const std::string journal = m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK");
    for (const bool bHardLink : {false, true})
    {
        SCOPED_TRACE(bHardLink ? "a second name of another file" : "a symbolic link");
        fs::remove(journal);
        fs::remove(Domain("error.txt"));
        if (bHardLink)
            fs::create_hard_link(m_root.Path("outside/journal"), journal);
        else
            fs::create_symlink(m_root.Path("outside/journal"), journal);
        AlertRunRequest request = Request();
        request.m_disable = {true, "5", true};
        RunDaysAhead(6, request);

        // The account is past its 5 days, so just the refused journal keeps it enabled.
        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512") << "changed without its record";
        // A second name is found when the journal is opened to be written, before it is read.
        EXPECT_EQ(ErrorFile(), std::string("The journal of changes cannot be ") +
                                   (bHardLink ? "written" : "read whole") +
                                   ", so no change is made to the domain until it can: \"" + journal +
                                   "\" is refused: " + (bHardLink ? "it has another name." : "it is a symbolic link.") +
                                   "\r\n");
        const auto mails = TakeMails();
        ASSERT_EQ(mails.count(kDisableSubject), 1u);
        EXPECT_EQ(RowOf(TableRows(mails.at(kDisableSubject).body), sam).back(),
                  bHardLink ? "Not performed: the journal of changes cannot be written"
                            : "Not performed: the journal of changes cannot be read");
        EXPECT_EQ(ReadAllBytes(m_root.Path("outside/journal")), "root only");
    }
}

TEST_F(AlertEngineTest, AJournalTooLargeToReadWholeStopsEveryChangeAndIsNamedOnce)
{
    const std::string sam = AddUser("jd");
    fs::create_directories(m_root.Path("prog/TempData/TQBKjournal"));
    const std::string journal = m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK");
    // Sparse: one byte past the limit costs a page on disk.
    {
        const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // 64 MiB is the largest size that is read, 67108864 bytes, and this file is one byte
        // larger. A journal cut to that size could hide open changes, so it is not read in part.
        ASSERT_EQ(::ftruncate(fd, 64 * 1024 * 1024 + 1), 0);
        ::close(fd);
    }
    AlertRunRequest request = Request();
    request.m_disable = {true, "5", true};
    // The second pass meets the same journal, and the comparison of the whole error file shows
    // that it did not add the message again.
    for (int nPass = 1; nPass <= 2; ++nPass)
    {
        SCOPED_TRACE("pass " + std::to_string(nPass));
        RunDaysAhead(6, request);
        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512") << "changed with a journal that cannot be read";
        EXPECT_EQ(ErrorFile(), "The journal of changes cannot be read whole, so no change is made to the domain until "
                               "it can: \"" + journal + "\" is damaged: it is larger than 67108864 bytes.\r\n");
        const auto mails = TakeMails();
        ASSERT_EQ(mails.count(kDisableSubject), 1u);
        EXPECT_EQ(RowOf(TableRows(mails.at(kDisableSubject).body), sam).back(),
                  "Not performed: the journal of changes cannot be read");
        // The file keeps its size, so the engine neither emptied nor shortened a journal it could
        // not read.
        EXPECT_EQ(fs::file_size(journal), 64u * 1024 * 1024 + 1);
        EXPECT_FALSE(fs::exists(DayLog("DisableAccountLog")) && !LogLines(DayLog("DisableAccountLog")).empty());
    }
}

// To see whether a record has its line already, the settle has to compare the time too. By account
// and action alone the morning's line would pass for the second change, which would then be
// missing from the log.
TEST_F(AlertEngineTest, ASecondChangeOfTheSameAccountThatDayIsToldApartFromTheFirstByItsTime)
{
    m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);
    const std::string sam = AddUser("sd");
    // Disabled in the morning and logged; enabled again; disabled again, the pass stopped before its line.
    const std::string today = m_fakes.m_clock.m_now.Format("%m/%d/%Y").utf8_string();
    const JournalEntry first =
        RecordOf(ActionLogKind::Disable, sam, Dn(sam), "Disable", m_fakes.m_clock.m_now, (today + ",01:00:00").c_str());
    fs::create_directories(Domain("LogData/DisableAccountLog"));
    WriteAllBytes(DayLog("DisableAccountLog"), LeBytes(ComposeActionLogLine(first.m_record).utf8_string() + "\n"));
    JournalEntry second =
        RecordOf(ActionLogKind::Disable, sam, Dn(sam), "Disable", m_fakes.m_clock.m_now, (today + ",02:00:00").c_str());
    {
        CActionJournal journal(ActionJournalPath(W(m_root.Path("prog/")), "QUELLBROOK"));
        ASSERT_TRUE(journal.Begin(second));
    }
    wxString strWhy;
    AdsSession session(Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"));
    // The directory now shows the account as disabled, which fits both records equally. It cannot
    // tell which of them was logged, so the time has to.
    ASSERT_EQ(DisableAccount(session, W(Dn(sam))), S_OK);

    RunDaysAhead(6, Request());
    const auto lines = LogLines(DayLog("DisableAccountLog"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at(5), today + ",01:00:00");
    // The new line follows the old one and has the second record's time, an hour after the first.
    EXPECT_EQ(lines[1], (std::vector<std::string>{sam, "user", Dn(sam), "", "Disable", today + ",02:00:00",
                                                  "Never logon", "6"}));
    EXPECT_EQ(ErrorFile(), "The change \"Disable Account\" to the account \"" + sam +
                               "\" was made but not logged when its pass stopped; it is logged now.\r\n");
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK")), "");
}

// The directory's state would confirm both records, yet no pass changes these accounts. The
// records are therefore dropped by the protection check, with a note, and neither the logs nor the
// reset list take them over.
TEST_F(AlertEngineTest, ARecordOfAProtectedAccountIsDroppedWithANoteAndNothingLogged)
{
    m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);
    const std::string base = DomainBaseDN();
    const std::string day = m_fakes.m_clock.m_now.Format("%m/%d/%Y").utf8_string() + ",01:00:00";
    LdapAdmin admin(PeerValue("TQB_DC1"));
    // The record gets the administrator's real GUID, so it cannot be turned down for a wrong one
    // and has to be stopped by the protection.
    const std::string guid = admin.Guid("CN=Administrator,CN=Users," + base);
    ASSERT_EQ(guid.size(), 38u);
    // krbtgt is always disabled; the administrator's pwdLastSet is not 1: either looks made.
    std::vector<JournalEntry> records = {
        RecordOf(ActionLogKind::Disable, "krbtgt", "CN=krbtgt,CN=Users," + base, "Disable", m_fakes.m_clock.m_now,
                 day.c_str()),
        RecordOf(ActionLogKind::SetRandomPassword, "Administrator", "CN=Administrator,CN=Users," + base, guid.c_str(),
                 m_fakes.m_clock.m_now, day.c_str(), "1")};
    ASSERT_EQ(Attribute("CN=krbtgt,CN=Users," + base, "userAccountControl"), "514");
    {
        CActionJournal journal(ActionJournalPath(W(m_root.Path("prog/")), "QUELLBROOK"));
        for (JournalEntry& e : records)
            ASSERT_TRUE(journal.Begin(e));
    }
    RunDaysAhead(6, Request());
    EXPECT_EQ(ErrorFile(),
              "The change \"Disable Account\" to the account \"krbtgt\" is in the journal, but no pass changes that "
              "account, so nothing is logged for it.\r\n"
              "The change \"Set Random Password\" to the account \"Administrator\" is in the journal, but no pass "
              "changes that account, so nothing is logged for it.\r\n");
    // The files were not even made, so nothing was written for the dropped records.
    EXPECT_FALSE(fs::exists(DayLog("DisableAccountLog")));
    EXPECT_FALSE(fs::exists(DayLog("SetRandomPassLog")));
    EXPECT_FALSE(fs::exists(m_root.Path("prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile")));
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK")), "");
}

namespace
{
/// Puts a folder where the reset list goes once the directory answered the first change: the
/// list was read at the start of the action and cannot be written after.
class ListBlockingObserver : public IChangeObserver
{
public:
    explicit ListBlockingObserver(std::string list) : m_list(std::move(list)) {}
    void BeforeChange(const wxString&) override {}
    // A folder at the list's path can be neither opened nor replaced as a regular file. Calling
    // this again for a later answer does no harm, as an existing folder is left alone.
    void AfterAnswer(const wxString&) override { fs::create_directories(m_list); }

private:
    std::string m_list;
};
} // namespace

// The reset list keeps an account from getting a second new password. If the entry cannot be
// written after a reset, the journal keeps the change open, and the next pass adds the entry
// before it looks for accounts to reset.
TEST_F(AlertEngineTest, AResetWhoseAccountCannotBePutInTheResetListIsNeverMadeTwice)
{
    const std::string sam = AddUser("rl");
    const std::string before = Attribute(Dn(sam), "pwdLastSet");
    const std::string list = m_root.Path("prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile");
    AlertRunRequest request = Request();
    request.m_setPassword = {true, "5", true};
    request.m_strExcluded = W(ExcludeAllBut({sam}));
    ListBlockingObserver blocking(list);
    request.m_pObserver = &blocking;
    RunDaysAhead(10, request);

    const std::string reset = Attribute(Dn(sam), "pwdLastSet");
    ASSERT_NE(reset, before) << "the reset did not reach the directory";
    // The log line was written all the same, so the reset is on record and just its list entry is
    // missing.
    EXPECT_EQ(LogLines(DayLog("SetRandomPassLog")).size(), 1u);
    EXPECT_EQ(ErrorFile(), "The password of the account \"" + sam +
                               "\" was reset but the account could not be put in the reset list (\"" + list +
                               "\" is refused: it is not a regular file.), so the pass stopped.\r\n");
    auto mails = TakeMails();
    // The mail still goes although the pass stopped: the new password is in no other readable
    // place, and without it nobody could use the account.
    ASSERT_EQ(mails.count(kResetSubject), 1u);
    EXPECT_TRUE(std::regex_match(RowOf(TableRows(mails.at(kResetSubject).body), sam).at(5),
                                 std::regex("\\{[0-9A-F-]{36}\\}")));

    // The list writable again: the next pass lists the account and resets it no more.
    fs::remove(list);
    fs::remove(Domain("error.txt"));
    request.m_pObserver = nullptr;
    // The same day as before, so the account is still past its 5 days and just the entry made from
    // the journal keeps it from a second reset.
    RunDaysAhead(10, request);
    EXPECT_EQ(Attribute(Dn(sam), "pwdLastSet"), reset) << "reset twice";
    const auto lines = LogLines(DayLog("SetRandomPassLog"));
    ASSERT_EQ(lines.size(), 1u);
    // The list holds the GUID that the log line of the first pass carries, and the log still has
    // that one line, so the two agree again.
    EXPECT_EQ(Narrow(ReadAllBytes(list)), lines[0].at(4) + "\n");
    EXPECT_EQ(ErrorFile(), "");
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK")), "");
    (void)TakeMails();
}

// A journal record or list line is checked against the directory before it has any effect. In each
// case the two accounts end up with the number of resets, log lines and list entries that the
// directory's own state justifies.
TEST_F(AlertEngineTest, APlantedRecordOrListLineMakesNoLineNoSecondResetAndPutsNoTextOfItsOwnInTheList)
{
    // Who a planted record names, whose GUID it carries, and what the list held before the pass.
    enum Who
    {
        Nobody,
        Victim,
        Other,
        Ghost, ///< an account the directory never held
        Blank
    };
    const struct
    {
        const char* name;
        ActionLogKind kind;
        Who named;
        Who guid;           ///< Nobody: a record of the earlier build, without the field
        Who detail;         ///< a reset's detail: the GUID its line and the list would carry
        bool bInventedBefore;
        int nMinutesAfter;  ///< the record's time, after the account's password was last set
        std::vector<Who> list;
        std::string note;   ///< what the settle says, "%s" for the account named
        // How many password changes both passes together may make for each account. A rejected
        // record does not count as a reset, so the ordinary one follows, giving 1; accounts that
        // are in the list from the start get 0.
        int nVictimSets, nOtherSets;
    } cases[] = {
        {"a reset with an empty GUID", ActionLogKind::SetRandomPassword, Victim, Blank, Blank, false, 0, {},
         "The change \"Set Random Password\" to the account \"%s\" is in the journal with a GUID that is not that "
         "account's, so nothing is logged for it.\r\n", 1, 1},
        {"an earlier build's reset with an empty detail", ActionLogKind::SetRandomPassword, Victim, Nobody, Blank, false,
         0, {},
         "The change \"Set Random Password\" to the account \"%s\" is in the journal with a GUID that is not that "
         "account's, so nothing is logged for it.\r\n", 1, 1},
        {"a reset with another account's GUID", ActionLogKind::SetRandomPassword, Victim, Other, Other, false, 0, {},
         "The change \"Set Random Password\" to the account \"%s\" is in the journal with a GUID that is not that "
         "account's, so nothing is logged for it.\r\n", 1, 1},
        {"a reset whose before is invented", ActionLogKind::SetRandomPassword, Victim, Victim, Victim, true, 10, {},
         "The change \"Set Random Password\" to the account \"%s\" was not made before its pass stopped; nothing is "
         "logged for it.\r\n", 1, 1},
        {"a delete of a DN that does not exist", ActionLogKind::Delete, Ghost, Ghost, Nobody, false, 0, {},
         "What became of the change \"Delete Account\" to the account \"%s\" cannot be read: the directory holds no "
         "such account any more, so nothing is logged for it.\r\n", 1, 1},
        {"an earlier build's delete of a DN that does not exist", ActionLogKind::Delete, Ghost, Nobody, Nobody, false, 0,
         {},
         "What became of the change \"Delete Account\" to the account \"%s\" cannot be read: the directory holds no "
         "such account any more, so nothing is logged for it.\r\n", 1, 1},
        {"the list with an empty line in the middle", ActionLogKind::SetRandomPassword, Nobody, Nobody, Nobody, false, 0,
         {Other, Blank, Victim}, "", 0, 0},
    };
    LdapAdmin admin(PeerValue("TQB_DC1"));
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string tag = "p" + std::to_string(++nCase);
        const std::string victim = AddUser(tag + "v");
        const std::string other = AddUser(tag + "o");
        const std::string ghost = "tqbe" + std::to_string(getpid()) + "n" + m_strTest + tag + "g";
        const auto sam = [&](Who who) { return who == Victim ? victim : who == Other ? other : ghost; };
        const auto guid = [&](Who who) -> std::string {
            // The last group of a GUID has 12 digits: 11 zeros and the case number. That holds
            // while the case number has a single digit, as it does with the seven cases here.
            if (who == Ghost)
                return "{0DDBA11C-0000-4000-8000-" + std::string(11, '0') + tag.substr(1) + "}";
            // An empty text for the remaining values, which serves both as the empty GUID of a
            // record and as the empty line of the list.
            return who == Victim || who == Other ? admin.Guid(Dn(sam(who))) : std::string();
        };
        // Making an account may set its password as well, so the number is read beforehand and
        // just the difference is compared.
        const int nVictimBefore = admin.PasswordSets(Dn(victim));
        const int nOtherBefore = admin.PasswordSets(Dn(other));
        fs::create_directories(m_root.Path("prog/TempData/TQBKmaildata"));
        std::string list;
        for (Who who : c.list)
            list += guid(who) + "\n";
        WriteAllBytes(m_root.Path("prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile"), LeBytes(list));
        if (c.named != Nobody)
        {
            // The "before" value decides what a reset record appears to claim. An invented 1
            // differs from the directory's value and looks like a finished reset, so the record's
            // time, ten minutes after the last password change, has to show that it was not made.
            JournalEntry e = RecordOf(c.kind, sam(c.named), Dn(sam(c.named)),
                                      c.kind == ActionLogKind::Delete ? "Delete" : guid(c.detail).c_str(),
                                      CDateTime::Now().AddDays(10),
                                      ActionLogTime(CDateTime(CDateTime::Now().GetAutomationDate() +
                                                              c.nMinutesAfter / (24.0 * 60)))
                                          .utf8_string()
                                          .c_str(),
                                      c.kind == ActionLogKind::Delete ? "" : c.bInventedBefore ? "1" : Attribute(Dn(sam(c.named)), "pwdLastSet"));
            e.m_strGuid = W(guid(c.guid));
            CActionJournal journal(ActionJournalPath(W(m_root.Path("prog/")), "QUELLBROOK"));
            ASSERT_TRUE(journal.Begin(e));
        }

        AlertRunRequest request = Request();
        request.m_setPassword = {true, "5", true};
        request.m_delete = {true, "90", true}; // its day file is read; no account is that old
        request.m_strExcluded = W(ExcludeAllBut({victim, other}));
        // Twice: what the first pass settles and does is not done again.
        for (int nPass = 1; nPass <= 2; ++nPass)
        {
            SCOPED_TRACE("pass " + std::to_string(nPass));
            RunDaysAheadAtRealTimes(10, request);
            EXPECT_EQ(admin.PasswordSets(Dn(victim)) - nVictimBefore, c.nVictimSets);
            EXPECT_EQ(admin.PasswordSets(Dn(other)) - nOtherBefore, c.nOtherSets);
            std::multiset<std::string> reset;
            if (c.nVictimSets)
                reset.insert(victim);
            if (c.nOtherSets)
                reset.insert(other);
            EXPECT_EQ(LoggedAccounts(LogLines(DayLog("SetRandomPassLog"))), reset);
            EXPECT_TRUE(LogLines(DayLog("DeleteAccountLog")).empty());
            // Only the directory's GUIDs, of accounts reset or listed before.
            std::set<std::string> listed;
            // Splitting after the last line feed leaves an empty piece, so the empty text is among
            // the expected entries in every case. Whatever else is listed has to be a GUID the
            // directory gave.
            for (const std::string& line : Split(Narrow(ReadAllBytes(m_root.Path(
                                                     "prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile"))),
                                                 "\n"))
                listed.insert(line);
            std::set<std::string> expected = {""};
            for (Who who : c.list)
                expected.insert(guid(who));
            for (const std::string& sam : reset)
                expected.insert(admin.Guid(Dn(sam)));
            EXPECT_EQ(listed, expected);
            char note[1024];
            // The account's name is put in place of the mark in the note. For the case without a
            // record the note is empty, and so must the error file be.
            std::snprintf(note, sizeof note, c.note.c_str(), sam(c.named).c_str());
            // The file is not cleared between the two passes, so an equal text after the second
            // one shows that the record was settled once.
            EXPECT_EQ(ErrorFile(), std::string(note));
            EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK")), "");
            (void)TakeMails();
        }
        fs::remove(Domain("error.txt"));
        fs::remove_all(Domain("LogData"));
    }
}

// The number of messages has to stay small however many records there are, and a journal that
// cannot be written is not read at all, since its records could not be closed and would come up
// again with each pass.
TEST_F(AlertEngineTest, AFloodedJournalWritesAFewLinesAndOneThatCannotBeWrittenIsNamedOnceAndNotRead)
{
    const std::string sam = AddUser("fl");
    fs::create_directories(m_root.Path("prog/TempData/TQBKjournal"));
    const std::string journal = m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK");
    const auto flood = [&] {
        // About 4 MB of disables of one enabled account, none made.
        std::string bytes;
        const std::string rest = "\tdisable\t" + ActionLogDayFileName(CDateTime::Now().AddDays(6)).utf8_string() +
                                 "\t" + sam + "\tuser\t" + Dn(sam) + "\t\tDisable\t" +
                                 ActionLogTime(CDateTime::Now()).utf8_string() + "\tNever logon\t6\t\t\n";
        for (int n = 0; bytes.size() < 4 * 1000 * 1000; ++n)
        {
            // 16 hexadecimal digits and the closing zero character. The running number gives every
            // record its own identifier.
            char id[17];
            std::snprintf(id, sizeof id, "%016X", n);
            bytes += std::string("A\t") + id + rest;
        }
        WriteAllBytes(journal, bytes);
        // Each record has the same length: "A", a tab and 16 digits make 18 bytes, and the rest is
        // fixed. The division therefore gives the exact number of records.
        return bytes.size() / (rest.size() + 18);
    };
    const size_t nRecords = flood();
    RunDaysAhead(6, Request());
    const std::string notMade = "The change \"Disable Account\" to the account \"" + sam +
                                "\" was not made before its pass stopped; nothing is logged for it.\r\n";
    std::string expected;
    // The first five are named and the remainder is given as one number. With 20 records that
    // would be five lines and then "15 more".
    for (int n = 0; n < 5; ++n)
        expected += notMade;
    expected += std::to_string(nRecords - 5) + " more changes of the journal were not made; they are not named one by "
                                               "one.\r\n";
    EXPECT_EQ(ErrorFile(), expected);
    // The journal is emptied although most records were not named: they were settled all the same.
    EXPECT_EQ(ReadAllBytes(journal), "");
    EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512");
    (void)TakeMails();

    // Read-only: its records cannot be closed, so it is named once and left unread.
    fs::remove(Domain("error.txt"));
    (void)flood();
    // The file is mounted onto itself, so that this one path can be made read-only without
    // touching the file system around it.
    const int nBound = ::mount(journal.c_str(), journal.c_str(), nullptr, MS_BIND, nullptr) == 0 ? 0 : errno;
    TQB_REQUIRE_CONDITION(nBound != EPERM, "mounting a file needs the right to");
    ASSERT_EQ(nBound, 0) << std::strerror(nBound);
    // A separate call, because a bind mount takes over the flags of its source when it is made,
    // and read-only has to be set by a remount.
    const bool bReadOnly =
        ::mount(nullptr, journal.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    // Kept at once, since the calls that follow can overwrite errno before the message below is
    // built.
    const int nError = errno;
    if (bReadOnly)
    {
        AlertRunRequest request = Request();
        request.m_disable = {true, "5", true};
        for (int nPass = 1; nPass <= 2; ++nPass)
        {
            SCOPED_TRACE("pass " + std::to_string(nPass));
            RunDaysAhead(6, request);
            EXPECT_EQ(ErrorFile(), "The journal of changes cannot be written, so no change is made to the domain "
                                   "until it can: Cannot open \"" + journal + "\": Read-only file system\r\n");
            EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512");
            (void)TakeMails();
        }
    }
    ::umount2(journal.c_str(), MNT_DETACH);
    // Checked after the unmount, so that a failure here does not leave the journal mounted in the
    // test's folder.
    ASSERT_TRUE(bReadOnly) << std::strerror(nError);
    (void)TakeMails();
}

// Whatever is wrong with the mail template, the day's alert goes out once, with its total and a
// warning but without a table. The day must not stay open, or the same alert would be sent again
// with each pass.
TEST_F(AlertEngineTest, AnAlertTemplateThatCannotGiveItsColumnsSendsTheAlertWithoutThemAndTheDayIsRun)
{
    const std::string sam = AddUser("at");
    const std::string path = Domain("TemplateSetting/Engine Template");
    WriteAlertSettings("Do not perform any Action");
    const std::string utf8 = "Engine Template\n<COLUMN NAMES><SAMAccountName;AccountType;Mail;>";
    // Of an even length, so that it reads as text of another script with no line end.
    ASSERT_EQ(utf8.size() % 2, 0u);
    // The content is copied into the function it returns, as the argument is gone by the time a
    // case runs. The path is taken by reference, since it outlives all the cases.
    const auto bytes = [&](std::string content) { return [&path, content] { WriteAllBytes(path, content); }; };
    // The cases differ in how far reading gets: not a regular file, too large, an odd size, a zero
    // character, no column line, a broken one, or one without a known column. In the size case
    // 2097153 characters give 4194306 bytes, two over the limit.
    const struct
    {
        const char* name;
        std::function<void()> make;
        std::string why; ///< after the file's quoted path
    } cases[] = {
        {"cut after its name line", bytes(LeBytes("Engine Template\n")), "is damaged: it holds no column line"},
        {"cut inside its column line", bytes(LeBytes("Engine Template\n<COLUMN NAMES><SAMAccountName;Acc")),
         "is damaged: its column line is not of the form \"<COLUMN NAMES><name;name;>\""},
        {"empty", bytes(""), "is damaged: it holds no column line"},
        {"in UTF-8", bytes(utf8), "is damaged: it holds no column line"},
        {"naming only unknown columns", bytes(LeBytes("Engine Template\n<COLUMN NAMES><LastLogonDate;Owner;>")),
         "is damaged: its column line names no column an alert mail shows"},
        {"cut inside a character", bytes(LeBytes("Engine Template\n<COLUMN NAMES><SAMAccountName;>").substr(1)),
         "is damaged: it has an odd number of bytes, so it ends inside a character"},
        {"binary", bytes(std::string("\x7f" "ELF\0\0\0\0", 8)),
         "is damaged: it holds a zero character, as binary files do"},
        {"over 4 MiB", [&] { WriteAllBytes(path, LeBytes(std::string(2 * 1024 * 1024 + 1, 'x'))); },
         "is damaged: it is larger than 4194304 bytes"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0660), 0); }, "is not a regular file"},
        {"a folder", [&] { fs::create_directory(path); }, "is not a regular file"},
    };
    SchedulerSeams seams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, m_engine, m_fakes.m_runner};
    // Worked out once, so that all the cases run on the same day even if the test itself goes past
    // midnight.
    const CDateTime day = CDateTime::Now().AddDays(20);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before may have left a folder, a FIFO or a file at this path, and each has to
        // go before the next can be made.
        fs::remove_all(path);
        c.make();
        fs::remove(Domain("error.txt"));
        fs::remove(m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile"));
        // A day its day file marks done does not run again: each case is a day of its own.
        fs::remove_all(m_root.Path("prog/TempData/TQBKday"));
        // The day is run: a minute on, the alert does not go again.
        EXPECT_EQ(AlertPassesAtNoon(seams, m_fakes.m_clock, day)->AlertRuns().Rows().size(), 1u);

        EXPECT_EQ(ErrorFile(), "\"" + path + "\" " + c.why + ". The alert mail goes without its columns.\r\n");
        auto mails = TakeMails();
        EXPECT_EQ(mails.size(), 1u);
        ASSERT_EQ(mails.count(kAlertSubject), 1u) << "the day's alert was run without its mail";
        const std::string body = mails[kAlertSubject].body;
        // The query and its count do not depend on the template, so the mail still tells how many
        // accounts were found.
        EXPECT_NE(body.find("<br><b>Total No. of Accounts : </b>1<br>"), std::string::npos) << body;
        EXPECT_NE(body.find("<font color=red>The alert mail template &quot;Engine Template&quot; cannot be read, so "
                            "this mail goes without its columns.</font>"),
                  std::string::npos)
            << body;
        EXPECT_EQ(body.find("<TABLE"), std::string::npos) << body;
        // With no columns to fill, the mail names no account at all, so just the total tells the
        // reader that there is something to look at.
        EXPECT_EQ(body.find(sam), std::string::npos) << body;
    }
    fs::remove_all(path);
}
