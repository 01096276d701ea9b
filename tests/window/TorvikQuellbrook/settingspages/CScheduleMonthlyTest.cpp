/*
 * Checks how the monthly schedule dialog and the month dialog it opens turn ticked days and months
 * into text, and which combinations are refused. Scripts run inside the modal dialogs and copy
 * state into locals, while refusals are read from the message boxes gathered in the fixture's
 * m_boxes. A driver for the month dialog has to be in place before the button that opens it is
 * clicked, because that dialog runs inside the click.
 */
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "TorvikQuellbrook/settingspages/CScheduleMonthly.h"
#include "TorvikQuellbrook/settingspages/CSelectMonths.h"
#include "ScheduleWizardScript.h"
#include "window/DrawnWindow.h"
#include "window/ModalDriver.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
// Ids run on from these: day n is kDay1 + n - 1, so the 31st is 1133, and month i counted from 0
// is kJanuary + i, so December is 1217.
constexpr int kDay1 = 1103;
constexpr int kJanuary = 1206;
constexpr int kSelectMonths = 1205;
// Compared whole with the box text, so the missing space after the first full stop matters.
const char* const DAY_31 = "The day of month to run is set to 31.This day is not valid for the months.";
const char* const DAY_30 = "The day of month to run is set to 30.This day is not valid for the months.";

class CScheduleMonthlyTest : public ShellWindowTest
{
protected:
    /// Chooses "Selected" with the months of the pattern ("J" ticked) in the month dialog.
    static void ChooseMonths(CSelectMonths& months, const char* ticks)
    {
        // SetValue on a radio button sends no event, so the click event is built and dispatched by
        // hand; without it the dialog's handler would not learn of the choice.
        auto* pSelected = Find<wxRadioButton>(months, 1219);
        pSelected->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, 1219);
        click.SetEventObject(pSelected);
        pSelected->ProcessWindowEvent(click);
        // The pattern needs at least twelve characters, January first: "...J.J..J.J." ticks
        // indexes 3, 5, 8 and 10, that is April, June, September and November. A month marked with
        // a dot is left as it stands, not cleared.
        for (int i = 0; i < 12; ++i)
            if (ticks[i] == 'J')
                Tick(months, kJanuary + i, true);
        ClickOn(months, wxID_OK);
    }
    static wxString MonthTicks(CSelectMonths& months)
    {
        // Writes the same twelve-character form that ChooseMonths reads, so what is shown can be
        // compared directly with a pattern.
        wxString strTicks;
        for (int i = 0; i < 12; ++i)
            strTicks += IsTicked(months, kJanuary + i) ? "J" : ".";
        return strTicks;
    }
};
}

TEST_F(CScheduleMonthlyTest, DaysWithoutAMonthChoiceRunEveryMonthUnchecked)
{
    CScheduleMonthly dialog;
    ASSERT_EQ(RunDialog(dialog, wxID_CANCEL,
                        [&](wxDialog& dlg) {
                            // The 31st is ticked before the 1st, so "1,31" shows that the text
                            // follows the calendar and not the order of clicks.
                            Tick(dlg, kDay1 + 30, true);
                            Tick(dlg, kDay1, true);
                            ClickOn(dlg, wxID_OK);
                        }),
              wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(dialog.m_strDays, "1,31");
    EXPECT_EQ(dialog.m_strMonths, "every");
}

TEST_F(CScheduleMonthlyTest, NoDayIsRefused)
{
    CScheduleMonthly dialog;
    bool bOpen = false;
    RunDialog(dialog, wxID_CANCEL, [&](wxDialog& dlg) {
        ClickOn(dlg, wxID_OK);
        // Read inside the script, because the dialog is no longer modal once RunDialog returns.
        bOpen = dlg.IsModal();
    });
    EXPECT_TRUE(bOpen);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Please select date.");
}

TEST_F(CScheduleMonthlyTest, DaysTheChosenMonthsLackAreRefused)
{
    // Each case sets either message, for a refusal, or text, for the months stored on acceptance.
    // A day is refused when none of the chosen months has it: 30 fails for February alone but
    // passes for January and February, since January has a 30th. February alone accepts 29.
    const struct
    {
        const char* months;
        int nDay;
        const char* message;
        const char* text;
    } cases[] = {
        {"...J.J..J.J.", 31, DAY_31, nullptr},
        {"...J.J..J.J.", 30, nullptr, "Apr,June,Sep,Nov"},
        {".J..........", 30, DAY_30, nullptr},
        {".J..........", 29, nullptr, "Feb"},
        {"JJ..........", 30, nullptr, "Jan,Feb"},
        {"J.J.J.......", 31, nullptr, "Jan,Mar,May"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.months << " day " << c.nDay);
        // The boxes belong to the fixture and outlive one pass, so they are emptied to make the
        // count below this case's own.
        m_boxes.clear();
        CScheduleMonthly dialog;
        bool bOpen = false;
        const int nResult = RunDialog(dialog, wxID_CANCEL, [&](wxDialog& dlg) {
            NextModal<CSelectMonths> months([&](CSelectMonths& m) { ChooseMonths(m, c.months); });
            ClickOn(dlg, kSelectMonths);
            EXPECT_TRUE(months.m_bFound);
            // Day 30 gives 1103 + 30 - 1 = 1132.
            Tick(dlg, kDay1 + c.nDay - 1, true);
            ClickOn(dlg, wxID_OK);
            bOpen = dlg.IsModal();
        });
        if (c.message)
        {
            EXPECT_TRUE(bOpen);
            EXPECT_EQ(nResult, wxID_CANCEL);
            // Stops the test before m_boxes[0] is read from an empty list.
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].m_strText, c.message);
        }
        else
        {
            EXPECT_EQ(nResult, wxID_OK);
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(dialog.m_strMonths, c.text);
            EXPECT_EQ(dialog.m_strDays, wxString::Format("%d", c.nDay));
        }
    }
}

TEST_F(CScheduleMonthlyTest, AfterARefusalTheMonthDialogShowsTheMonthsChosenAndItsCancelKeepsThem)
{
    CScheduleMonthly dialog;
    wxString strShown;
    bool bOpen = false;
    RunDialog(dialog, wxID_CANCEL, [&](wxDialog& dlg) {
        {
            // Each driver lives in its own block, so this one is gone before the second waits for
            // the same dialog type.
            NextModal<CSelectMonths> months([&](CSelectMonths& m) { ChooseMonths(m, "...J.J..J.J."); });
            ClickOn(dlg, kSelectMonths);
        }
        Tick(dlg, kDay1 + 30, true);
        // None of the four months has a 31st, so this OK is refused and the dialog stays open with
        // its choice.
        ClickOn(dlg, wxID_OK);
        {
            NextModal<CSelectMonths> months([&](CSelectMonths& m) {
                strShown = MonthTicks(m);
                ClickOn(m, wxID_CANCEL);
            });
            ClickOn(dlg, kSelectMonths);
        }
        // Nothing changed since the first refusal, so a second box with the same text shows that
        // Cancel kept the four months. Had it fallen back to every month, the 31st would have been
        // accepted.
        ClickOn(dlg, wxID_OK);
        bOpen = dlg.IsModal();
    });
    EXPECT_EQ(strShown, "...J.J..J.J.");
    EXPECT_TRUE(bOpen);
    EXPECT_EQ(dialog.m_strMonths, "Apr,June,Sep,Nov");
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].m_strText, DAY_31);
}

TEST_F(CScheduleMonthlyTest, AddingTheMonthDialogOpensOnAllAgainAndItsCancelMeansEveryMonth)
{
    CScheduleMonthly dialog;
    wxString strShown;
    bool bAll = false;
    RunDialog(dialog, wxID_CANCEL, [&](wxDialog& dlg) {
        {
            // January is chosen, but no OK on the monthly dialog follows before the month dialog
            // opens again; that is the difference from the refusal test above.
            NextModal<CSelectMonths> months([&](CSelectMonths& m) { ChooseMonths(m, "J..........."); });
            ClickOn(dlg, kSelectMonths);
        }
        {
            NextModal<CSelectMonths> months([&](CSelectMonths& m) {
                strShown = MonthTicks(m);
                bAll = Find<wxRadioButton>(m, 1218)->GetValue();
                ClickOn(m, wxID_CANCEL);
            });
            ClickOn(dlg, kSelectMonths);
        }
        Tick(dlg, kDay1 + 30, true);
        ClickOn(dlg, wxID_OK);
    });
    EXPECT_EQ(strShown, "JJJJJJJJJJJJ");
    EXPECT_TRUE(bAll);
    // This check tells the outcomes apart: January has a 31st too, so no box would appear even if
    // the earlier choice had survived, but the text would then be "Jan".
    EXPECT_EQ(dialog.m_strMonths, "every");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CScheduleMonthlyTest, EditingARowTicksItsDaysAndChecksItsMonths)
{
    CScheduleMonthly dialog;
    dialog.m_bModify = true;
    dialog.m_strHour = "23";
    dialog.m_strMinute = "05";
    dialog.m_strStartDate = "02/01/2024";
    dialog.m_strDays = "1,15,31";
    dialog.m_strMonths = "Apr,June";
    wxString strDays;
    RunDialog(dialog, wxID_CANCEL, [&](wxDialog& dlg) {
        // Collects the ticked day numbers, each followed by a space, which is why the expected
        // text ends in one.
        for (int i = 0; i < 31; ++i)
            if (IsTicked(dlg, kDay1 + i))
                strDays += wxString::Format("%d ", i + 1);
        // OK without any change also tests the months: if April and June had not been loaded from
        // the row, the 31st would not be refused.
        ClickOn(dlg, wxID_OK);
    });
    EXPECT_EQ(strDays, "1 15 31 ");
    // April and June have no 31st.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, DAY_31);
}

TEST_F(CScheduleMonthlyTest, TheMonthDialogTakesTheKeysAsItOpensAndGivesThemBackAsItCloses)
{
    // Keys pressed on the X server, as a person presses them; the pointer away in the screen's
    // corner, where without a window manager the keys would go.
    wxUIActionSimulator keys;
    keys.MouseMove(0, 0);
    CScheduleMonthly dialog;
    bool bMonthsHadKeys = false, bMonthsClosedByEscape = false, bKeysBack = false, bClosedByEscape = false;
    ModalDriver driver(
        [&](wxDialog& shown) {
            // A failed ASSERT leaves just this lambda, so no keys are pressed without focus and
            // the checks after ShowModal still run.
            ASSERT_TRUE(RunActiveLoopUntil([&] { return HasTheKeys(shown); }));
            {
                NextModal<CSelectMonths> months([&](CSelectMonths& m) {
                    bMonthsHadKeys = RunActiveLoopUntil([&] { return HasTheKeys(m); });
                    keys.Char(WXK_ESCAPE);
                    // The wait belongs inside the callback, while the month dialog's loop is
                    // running; the monthly dialog can take the keys back only after this one ends.
                    bMonthsClosedByEscape = RunActiveLoopUntil([&] { return !m.IsModal(); });
                });
                ClickOn(shown, kSelectMonths);
                EXPECT_TRUE(months.m_bFound);
            }
            // The inner dialog gone, Monthly has the keys again: Escape is its Cancel.
            bKeysBack = RunActiveLoopUntil([&] { return HasTheKeys(shown); });
            keys.Char(WXK_ESCAPE);
            bClosedByEscape = RunActiveLoopUntil([&] { return !shown.IsModal(); });
        },
        [](wxDialog& shown) { return shown.IsShownOnScreen(); });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_TRUE(bMonthsHadKeys);
    EXPECT_TRUE(bMonthsClosedByEscape);
    EXPECT_TRUE(bKeysBack);
    EXPECT_TRUE(bClosedByEscape);
}
