/*
 * Pins down the text form of an action template: an account type line, then the SetRandPass,
 * DisAcc, MoveOUs and DelAcc parts in that order. A flag ending in Yes is followed by its action's
 * own lines, while a No flag stands alone, so a line's meaning depends on the flags before it. The
 * tests compare the writer's bytes with text encoded by LeBytes, then read files from a temporary
 * folder. A read hands back a state, a reason and a template, and the template must be the default
 * one whenever the state is Damaged.
 */
#include <gtest/gtest.h>

#include "core/settings/ActionTemplateFile.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

// The writer goes by the flags, not by which values are filled in. MoveOUs is never set in the
// first half, yet its line comes out as "MoveOUs No", because a reader needs all four flag lines
// in place.
TEST(ActionTemplateFile, ChosenActionsCarryTheirLinesAndOthersOnlyTheirNoForm)
{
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
    EXPECT_EQ(Hex(ActionTemplateFileBytes(t)),
              Hex(LeBytes("USER ONLY\nSetRandPass Yes\n30\n1\nDisAcc No\nMoveOUs No\nDelAcc Yes\n400\n0\n")));

    t.m_strMoveOUs = "MoveOUs Yes";
    // The leading zero must come out unchanged: day counts are written as the text they are, not
    // turned into a number and back.
    t.m_strMoveOUsDays = "075";
    t.m_strMoveTargetOU = "OU=Archive,DC=q,DC=test";
    t.m_strMoveOUsNotify = "1";
    t.m_strDelAcc = "DelAcc yes"; // only the exact form chooses an action
    // The same template object is reused, so DelAcc still holds 400 and 0 from above. With its
    // flag no longer exact, both lines vanish and the output ends at "DelAcc No". The move is the
    // only action with four lines, its target standing between the day count and the notify line.
    EXPECT_EQ(Hex(ActionTemplateFileBytes(t)),
              Hex(LeBytes("USER ONLY\nSetRandPass Yes\n30\n1\nDisAcc No\nMoveOUs Yes\n075\nOU=Archive,DC=q,DC=test\n1\n"
                          "DelAcc No\n")));
}

// An empty file counts as a whole template with nothing chosen and must come back as Ok. That is
// the one exception to the rule that all flag lines have to be there.
TEST(ActionTemplateFile, AWholeTemplateReadsBackAsWrittenAndTheBuiltInEmptyOneAsNothingChosen)
{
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
    const struct
    {
        const char* name;
        const char* text;
        ActionTemplate expected;
    } cases[] = {
        {"every line", "USER/COMPUTER\nSetRandPass No\nDisAcc Yes\n60\n0\nMoveOUs Yes\n75\nOU=Lab,DC=q\n1\nDelAcc Yes\n120\n1\n",
         all},
        {"the built-in empty template", "", ActionTemplate()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteAllBytes(folder.Path("t"), LeBytes(c.text));
        const SettingsRead<ActionTemplate> result = ReadActionTemplateFile(folder.Path("t"));
        ASSERT_EQ(result.m_state, SettingsFileState::Ok) << result.m_strReason;
        const ActionTemplate& read = result.m_value;
        // Comparing the written bytes covers the chosen actions, but the writer leaves out values
        // of actions not chosen, so a stray value there would go unnoticed.
        EXPECT_EQ(Hex(ActionTemplateFileBytes(read)), Hex(ActionTemplateFileBytes(c.expected)));
        // These members are therefore compared directly. m_strSetRandPassDays is among them
        // because "SetRandPass No" has no day line: it has to stay empty and not take up the text
        // of a later line.
        for (const auto member : {&ActionTemplate::m_strAccountType, &ActionTemplate::m_strDisAcc,
                                  &ActionTemplate::m_strDisAccDays, &ActionTemplate::m_strMoveTargetOU,
                                  &ActionTemplate::m_strDelAccNotify, &ActionTemplate::m_strSetRandPassDays})
            EXPECT_EQ(read.*member, c.expected.*member);
    }
}

// Each row breaks one rule, and the reason text shows which check spoke first. A missing last line
// feed is reported ahead of missing lines: "OU=La" also lacks its notify and DelAcc lines, but the
// reason names the cut. Unlike the writer, which turns an inexact flag into No, the reader refuses
// it.
TEST(ActionTemplateFile, ATemplateThatIsNotWholeIsDamagedWithItsReasonAndNoneOfItsLines)
{
    const struct
    {
        const char* name;
        // Held as std::string because the encoded text takes two bytes a character and so has zero
        // bytes in it, where a plain C string would end.
        std::string bytes;
        // Only the middle of the message. Characters that would not show, such as a carriage
        // return, are expected in escaped form. Character positions count from 1 and include line
        // feeds: in the surrogate row 55 characters come before the target line and "OU=" takes 56
        // to 58, which gives 59.
        const char* why;
    } cases[] = {
        {"cut short after a Yes flag", LeBytes("COMPUTER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs Yes\n"),
         "the day count \"\" of \"MoveOUs Yes\" is not a positive whole number"},
        {"cut inside a day count", LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n3"),
         "its last line has no line feed, so it was cut"},
        {"cut inside the move's target", LeBytes("USER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs Yes\n75\nOU=La"),
         "its last line has no line feed, so it was cut"},
        {"whole but for the last line feed", LeBytes("USER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs No\nDelAcc Yes\n120\n1"),
         "its last line has no line feed, so it was cut"},
        {"cut after a whole line", LeBytes("USER ONLY\nSetRandPass No\nDisAcc No\n"),
         "it ends before its \"MoveOUs\" line"},
        {"cut before the notify line", LeBytes("USER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs No\nDelAcc Yes\n120\n"),
         "it ends before the notify line of \"DelAcc Yes\""},
        {"a flag in another letter case", LeBytes("USER ONLY\nsetrandpass yes\n30\n1\nDisAcc No\n"),
         "its line \"setrandpass yes\" is neither \"SetRandPass Yes\" nor \"SetRandPass No\""},
        {"a flag ending in a carriage return", LeBytes("USER ONLY\nSetRandPass No\r\nDisAcc No\nMoveOUs No\nDelAcc No\n"),
         "its line \"SetRandPass No\\u000D\" is neither \"SetRandPass Yes\" nor \"SetRandPass No\""},
        {"an account type the template does not offer", LeBytes("USER\nSetRandPass No\nDisAcc Yes\n9\n1\nMoveOUs No\nDelAcc No\n"),
         "its account type \"USER\" is not one the template offers"},
        {"a replacement character in a day count",
         LeBytes(u"USER ONLY\nSetRandPass No\nDisAcc Yes\n\uFFFD10\n1\nMoveOUs No\nDelAcc No\n"),
         "the day count \"\\uFFFD10\" of \"DisAcc Yes\" is not a positive whole number"},
        {"a non-character in a day count",
         LeBytes(u"USER ONLY\nSetRandPass No\nDisAcc Yes\n10\uFFFF\n1\nMoveOUs No\nDelAcc No\n"),
         "the day count \"10\\uFFFF\" of \"DisAcc Yes\" is not a positive whole number"},
        {"a move without its target", LeBytes("USER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs Yes\n75\n\n1\nDelAcc No\n"),
         "its move has no target unit"},
        {"a line after the delete's part", LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n9\n1\nMoveOUs No\nDelAcc No\nmore\n"),
         "it goes on after its \"DelAcc\" part"},
        {"an odd byte count", LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n9\n1\nMoveOUs No\nDelAcc No\n") + "A",
         "it has an odd number of bytes, so it ends inside a character"},
        {"a lone surrogate", LeBytes(u"USER ONLY\nSetRandPass No\nDisAcc Yes\n9\n1\nMoveOUs Yes\n75\nOU=\xD800\n1\nDelAcc No\n"),
         "it holds half of a surrogate pair (U+D800) at character 59"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteAllBytes(folder.Path("t"), c.bytes);
        const SettingsRead<ActionTemplate> read = ReadActionTemplateFile(folder.Path("t"));
        // EXPECT and not ASSERT, so that a wrong state still lets the reason and the value be
        // reported for the same row.
        EXPECT_EQ(read.m_state, SettingsFileState::Damaged);
        EXPECT_EQ(read.m_strReason, "\"" + folder.Path("t") + "\" is damaged: " + c.why + ".");
        // No action runs on half of it.
        EXPECT_EQ(Hex(ActionTemplateFileBytes(read.m_value)), Hex(ActionTemplateFileBytes(ActionTemplate())));
    }
}

TEST(ActionTemplateFile, WriteReplacesTheFileAndRefusesALineEnd)
{
    TempFolder folder;
    const std::string path = folder.Path("Quarterly");
    // The old file is longer than the new one, 68 characters against 65, so any tail left over
    // from it would show in the comparison below.
    WriteAllBytes(path, LeBytes("USER ONLY\nSetRandPass Yes\n30\n1\nDisAcc No\nMoveOUs No\nDelAcc No\nextra\n"));
    ActionTemplate t;
    t.m_strAccountType = "COMPUTER ONLY";
    t.m_strDisAcc = "DisAcc Yes";
    t.m_strDisAccDays = "9";
    t.m_strDisAccNotify = "0";
    ASSERT_TRUE(WriteActionTemplateFile(path, t));
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(LeBytes("COMPUTER ONLY\nSetRandPass No\nDisAcc Yes\n9\n0\nMoveOUs No\nDelAcc No\n")));

    // Written as it stands, this value would become two lines, and the reader would take the "1"
    // as the notify line and everything after it one line too late. The write has to fail before
    // the file is touched, which the unchanged bytes prove.
    t.m_strDisAccDays = "9\n1";
    EXPECT_FALSE(WriteActionTemplateFile(path, t));
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(LeBytes("COMPUTER ONLY\nSetRandPass No\nDisAcc Yes\n9\n0\nMoveOUs No\nDelAcc No\n")));
}

TEST(ActionTemplateFile, TemplateNameCannotLeaveTheActionFolder)
{
    EXPECT_EQ(ActionTemplateFilePath("/p/info/CORP", "Quarterly"), "/p/info/CORP/ActionSetting/Quarterly");
    // The name becomes the last part of a path, so a separator or a dot name could point
    // elsewhere, as the fourth name does with the connection settings. An empty path is the
    // refusal.
    for (const char* name : {"", ".", "..", "../AdsSetting/AdsSettingFile", "a/b"})
        EXPECT_EQ(ActionTemplateFilePath("/p/info/CORP", name), "") << name;
    TempFolder folder;
    // A file that does not exist is Missing, which callers can tell from the empty file that reads
    // as Ok.
    EXPECT_EQ(ReadActionTemplateFile(folder.Path("none")).m_state, SettingsFileState::Missing);
}
