/*
 * Checks the text form of an action template in both directions, and the file around it. The lines
 * have no keys: the account type comes first, then the flags of four actions in a fixed order, and
 * a flag in its exact Yes form is followed by that action's own lines. A flag therefore decides
 * what the next line means, which is why the tests dwell on near misses and files cut short. Files
 * are written to temporary folders, and the bytes are compared with the expected text.
 */
#include <gtest/gtest.h>

#include "TorvikQuellbrook/settings/ActionTemplateFile.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

TEST(ActionTemplateFile, ChosenActionsCarryTheirLinesAndOthersOnlyTheirNoForm)
{
    // The move's flag is not set here, and the result still has to carry "MoveOUs No": a reader
    // that goes by position needs a line for each action.
    ActionTemplate t;
    t.m_strAccountType = "USER ONLY";
    t.m_strSetRandPass = "SetRandPass Yes";
    t.m_strSetRandPassDays = "30";
    t.m_strSetRandPassNotify = "1";
    t.m_strDisAcc = "DisAcc No";
    t.m_strDisAccDays = "45"; // not chosen: not written
    t.m_strDelAcc = "DelAcc Yes";
    t.m_strDelAccDays = "400";
    t.m_strDelAccNotify = "0";
    // The 45 days of the action that was not chosen are absent. Both sides go through Hex so that
    // a failure also shows line ends.
    EXPECT_EQ(Hex(ActionTemplateFileBytes(t)),
              Hex(LeBytes("USER ONLY\nSetRandPass Yes\n30\n1\nDisAcc No\nMoveOUs No\nDelAcc Yes\n400\n0\n")));

    // The move is the one action with four lines, its target standing between the days and the
    // notify line. "075" keeps its zero, as the count is written as text.
    t.m_strMoveOUs = "MoveOUs Yes";
    t.m_strMoveOUsDays = "075";
    t.m_strMoveTargetOU = "OU=Archive,DC=q,DC=test";
    t.m_strMoveOUsNotify = "1";
    // The near miss is written as "DelAcc No", and the 400 and 0 still held by the template are
    // left out with it.
    t.m_strDelAcc = "DelAcc yes"; // only the exact form chooses an action
    EXPECT_EQ(Hex(ActionTemplateFileBytes(t)),
              Hex(LeBytes("USER ONLY\nSetRandPass Yes\n30\n1\nDisAcc No\nMoveOUs Yes\n075\nOU=Archive,DC=q,DC=test\n1\n"
                          "DelAcc No\n")));
}

TEST(ActionTemplateFile, ReadingTakesAnActionsLinesOnlyAfterItsExactYesForm)
{
    struct Case
    {
        const char* name;
        const char* text;
        ActionTemplate expected;
    };
    // Fields that are not set in an expected template stay as a fresh one has them, so they also
    // check that the reader left them alone.
    ActionTemplate all;
    all.m_strAccountType = "USER/COMPUTER";
    all.m_strSetRandPass = "SetRandPass No";
    all.m_strDisAcc = "DisAcc Yes";
    all.m_strDisAccDays = "60";
    all.m_strDisAccNotify = "0";
    all.m_strMoveOUs = "MoveOUs Yes";
    all.m_strMoveOUsDays = "75";
    all.m_strMoveTargetOU = "OU=Lab,DC=q";
    all.m_strMoveOUsNotify = "1";
    all.m_strDelAcc = "DelAcc Yes";
    all.m_strDelAccDays = "120";
    all.m_strDelAccNotify = "1";
    // The file ends right after the Yes flag: the flag is kept, with no days, target or notify
    // value.
    ActionTemplate cut;
    cut.m_strAccountType = "COMPUTER ONLY";
    cut.m_strSetRandPass = "SetRandPass No";
    cut.m_strDisAcc = "DisAcc No";
    cut.m_strMoveOUs = "MoveOUs Yes";
    // A count cut from "30" to "3" must not be taken for a count; what else was read stays.
    ActionTemplate cutCount;
    cutCount.m_strAccountType = "USER ONLY";
    cutCount.m_strSetRandPass = "SetRandPass No";
    cutCount.m_strDisAcc = "DisAcc Yes";
    // The target is kept as far as it was read, "OU=La". The days are not set here although the
    // line "75" is whole, so the move is expected without a count.
    ActionTemplate cutTarget;
    cutTarget.m_strAccountType = "USER ONLY";
    cutTarget.m_strSetRandPass = "SetRandPass No";
    cutTarget.m_strDisAcc = "DisAcc No";
    cutTarget.m_strMoveOUs = "MoveOUs Yes";
    cutTarget.m_strMoveTargetOU = "OU=La";
    // The last line counts without its line feed: the notify value "1" is read and the 120 days
    // before it stand.
    ActionTemplate noLastLineFeed;
    noLastLineFeed.m_strAccountType = "USER ONLY";
    noLastLineFeed.m_strSetRandPass = "SetRandPass No";
    noLastLineFeed.m_strDisAcc = "DisAcc No";
    noLastLineFeed.m_strMoveOUs = "MoveOUs No";
    noLastLineFeed.m_strDelAcc = "DelAcc Yes";
    noLastLineFeed.m_strDelAccDays = "120";
    noLastLineFeed.m_strDelAccNotify = "1";
    // "setrandpass yes" takes no lines, so the next ones move up into the flags: "30" lands in
    // DisAcc, "1" in MoveOUs and "DisAcc No" in DelAcc.
    ActionTemplate wrongCase;
    wrongCase.m_strAccountType = "USER ONLY";
    wrongCase.m_strSetRandPass = "setrandpass yes";
    wrongCase.m_strDisAcc = "30";
    wrongCase.m_strMoveOUs = "1";
    wrongCase.m_strDelAcc = "DisAcc No";
    const Case cases[] = {
        {"every line", "USER/COMPUTER\nSetRandPass No\nDisAcc Yes\n60\n0\nMoveOUs Yes\n75\nOU=Lab,DC=q\n1\nDelAcc Yes\n120\n1\n",
         all},
        {"cut short after a Yes flag", "COMPUTER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs Yes\n", cut},
        {"cut inside a day count", "USER ONLY\nSetRandPass No\nDisAcc Yes\n3", cutCount},
        {"cut inside the move's target", "USER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs Yes\n75\nOU=La", cutTarget},
        {"whole but for the last line feed", "USER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs No\nDelAcc Yes\n120\n1",
         noLastLineFeed},
        {"a flag in another letter case takes no lines", "USER ONLY\nsetrandpass yes\n30\n1\nDisAcc No\n", wrongCase},
        {"the built-in empty template", "", ActionTemplate()},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        WriteAllBytes(folder.Path("t"), LeBytes(c.text));
        ActionTemplate read;
        // Files that are cut short or empty are still Ok; an empty one reads as a fresh template.
        ASSERT_EQ(ReadActionTemplateFile(folder.Path("t"), read), SettingsFileState::Ok) << c.name;
        EXPECT_EQ(ActionTemplateFileBytes(read), ActionTemplateFileBytes(c.expected)) << c.name;
        // Equal bytes are not enough, since the writer turns any flag but the exact Yes into the
        // No form: "30" and "DisAcc No" would both come out as "DisAcc No". The fields are
        // therefore compared one by one as well.
        EXPECT_EQ(read.m_strDisAcc, c.expected.m_strDisAcc) << c.name;
        EXPECT_EQ(read.m_strMoveOUs, c.expected.m_strMoveOUs) << c.name;
        EXPECT_EQ(read.m_strDelAcc, c.expected.m_strDelAcc) << c.name;
        EXPECT_EQ(read.m_strMoveTargetOU, c.expected.m_strMoveTargetOU) << c.name;
        EXPECT_EQ(read.m_strDisAccDays, c.expected.m_strDisAccDays) << c.name;
        EXPECT_EQ(read.m_strMoveOUsDays, c.expected.m_strMoveOUsDays) << c.name;
        EXPECT_EQ(read.m_strDelAccDays, c.expected.m_strDelAccDays) << c.name;
        EXPECT_EQ(read.m_strDelAccNotify, c.expected.m_strDelAccNotify) << c.name;
    }
}

TEST(ActionTemplateFile, WriteReplacesTheFileAndRefusesALineEnd)
{
    TempFolder folder;
    const std::string path = folder.Path("Quarterly");
    // The old file is longer and ends in an extra line, so anything left of it would show after
    // the write.
    WriteAllBytes(path, LeBytes("USER ONLY\nSetRandPass Yes\n30\n1\nDisAcc No\nMoveOUs No\nDelAcc No\nextra\n"));
    ActionTemplate t;
    t.m_strAccountType = "COMPUTER ONLY";
    t.m_strDisAcc = "DisAcc Yes";
    t.m_strDisAccDays = "9";
    t.m_strDisAccNotify = "0";
    ASSERT_TRUE(WriteActionTemplateFile(path, t));
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(LeBytes("COMPUTER ONLY\nSetRandPass No\nDisAcc Yes\n9\n0\nMoveOUs No\nDelAcc No\n")));

    // A line feed inside a value would add a line and shift the meaning of those after it. The
    // write has to fail and leave the earlier file as it was.
    t.m_strDisAccDays = "9\n1";
    EXPECT_FALSE(WriteActionTemplateFile(path, t));
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(LeBytes("COMPUTER ONLY\nSetRandPass No\nDisAcc Yes\n9\n0\nMoveOUs No\nDelAcc No\n")));
}

TEST(ActionTemplateFile, TemplateNameCannotLeaveTheActionFolder)
{
    EXPECT_EQ(ActionTemplateFilePath("/p/info/CORP", "Quarterly"), "/p/info/CORP/ActionSetting/Quarterly");
    // An empty path is the refusal. It meets names with a slash as well as the empty name and the
    // two dot names, which would give the folder itself or its parent.
    for (const char* name : {"", ".", "..", "../AdsSetting/AdsSettingFile", "a/b"})
        EXPECT_EQ(ActionTemplateFilePath("/p/info/CORP", name), "") << name;
    TempFolder folder;
    ActionTemplate read;
    // A file that is not there is told apart from an empty one, which reads as Ok.
    EXPECT_EQ(ReadActionTemplateFile(folder.Path("none"), read), SettingsFileState::Missing);
}
