/*
 * Runs the month selection dialog modally and checks both its controls and the results it leaves
 * in public members after OK: the month text and three flags about the month lengths. The steps
 * read or change the controls while the dialog is open, and the results are checked after it has
 * closed. A radio button switches between all months, which greys the twelve boxes, and selected
 * months, which frees them.
 */
#include <gtest/gtest.h>

#include "TorvikQuellbrook/settingspages/CSelectMonths.h"
#include "ScheduleWizardScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
// The month boxes have consecutive ids, so January plus i reaches every month up to December at
// 1217.
constexpr int kJanuary = 1206;

// Reads the twelve boxes as one short text and works the radio buttons, so each expectation fits
// on a line.
class CSelectMonthsTest : public ShellWindowTest
{
protected:
    /// Which months are ticked, "J" for ticked and "." for not, January first.
    static wxString Ticks(wxWindow& dialog)
    {
        wxString strTicks;
        for (int i = 0; i < 12; ++i)
            strTicks += IsTicked(dialog, kJanuary + i) ? "J" : ".";
        return strTicks;
    }
    // False means that all twelve boxes are greyed; a single enabled one is enough for true.
    static bool AnyEnabled(wxWindow& dialog)
    {
        for (int i = 0; i < 12; ++i)
            if (dialog.FindWindow(kJanuary + i)->IsEnabled())
                return true;
        return false;
    }
    static void Pick(wxWindow& dialog, int nId)
    {
        auto* pRadio = Find<wxRadioButton>(dialog, nId);
        ASSERT_TRUE(pRadio);
        pRadio->SetValue(true);
        // Setting the value sends no event, so the dialog would leave its boxes unchanged without
        // this hand-made click.
        wxCommandEvent click(wxEVT_RADIOBUTTON, nId);
        click.SetEventObject(pRadio);
        pRadio->ProcessWindowEvent(click);
    }
};
}

TEST_F(CSelectMonthsTest, WithoutAMonthTextAllIsTickedAndGreyedAndGivesEvery)
{
    CSelectMonths dialog;
    wxString strTicks;
    bool bEnabled = true, bAll = false;
    const int nResult = RunDialog(dialog, wxID_CANCEL, [&](wxDialog& dlg) {
        strTicks = Ticks(dlg);
        bEnabled = AnyEnabled(dlg);
        // 1218 is the radio button for all months, 1219 the one for selected months.
        bAll = Find<wxRadioButton>(dlg, 1218)->GetValue();
        ClickOn(dlg, wxID_OK);
    });
    EXPECT_EQ(dialog.GetTitle(), "Select Months");
    EXPECT_EQ(strTicks, "JJJJJJJJJJJJ");
    EXPECT_FALSE(bEnabled);
    EXPECT_TRUE(bAll);
    ASSERT_EQ(nResult, wxID_OK);
    EXPECT_EQ(dialog.m_strMonths, "every");
    // All months together contain lengths of 31 and 30 days as well as February, so each flag is
    // set.
    EXPECT_TRUE(dialog.m_b31);
    EXPECT_TRUE(dialog.m_b30);
    EXPECT_TRUE(dialog.m_bFebruary);
}

TEST_F(CSelectMonthsTest, SelectedStartsEmptyAndRefusesOkWithoutAMonth)
{
    CSelectMonths dialog;
    wxString strTicks;
    bool bEnabled = false, bOpen = false;
    RunDialog(dialog, wxID_CANCEL, [&](wxDialog& dlg) {
        Pick(dlg, 1219);
        strTicks = Ticks(dlg);
        bEnabled = AnyEnabled(dlg);
        ClickOn(dlg, wxID_OK);
        // Read right after the click on OK: the dialog is still running, so the refusal did not
        // close it.
        bOpen = dlg.IsModal();
    });
    EXPECT_EQ(strTicks, "............");
    EXPECT_TRUE(bEnabled);
    EXPECT_TRUE(bOpen);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Please select at least one month.");
}

TEST_F(CSelectMonthsTest, TickedMonthsGiveTheirTextAndLengths)
{
    const struct
    {
        const char* ticks;
        const char* text;
        // Each flag tells whether at least one ticked month has that length. January, June and
        // December give 31 and 30 but no February; February alone gives only the last flag.
        bool b31, b30, bFebruary;
    } cases[] = {
        {".J..........", "Feb", false, false, true},
        {"J....J.....J", "Jan,June,Dec", true, true, false},
        {"...J.J..J.J.", "Apr,June,Sep,Nov", false, true, false},
        {"JJJJJJJJJJJJ", "every", true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CSelectMonths dialog;
        ASSERT_EQ(RunDialog(dialog, wxID_CANCEL,
                            [&](wxDialog& dlg) {
                                // Switching to selected months clears all boxes, so the ticks come
                                // from the pattern alone. Ticking all twelve gives "every", the
                                // same text as the button for all months.
                                Pick(dlg, 1219);
                                for (int i = 0; i < 12; ++i)
                                    if (c.ticks[i] == 'J')
                                        Tick(dlg, kJanuary + i, true);
                                ClickOn(dlg, wxID_OK);
                            }),
                  wxID_OK);
        EXPECT_EQ(dialog.m_strMonths, c.text);
        EXPECT_EQ(dialog.m_b31, c.b31);
        EXPECT_EQ(dialog.m_b30, c.b30);
        EXPECT_EQ(dialog.m_bFebruary, c.bFebruary);
    }
}

TEST_F(CSelectMonthsTest, AHandedInMonthTextTicksItsMonthsInAnyCase)
{
    const struct
    {
        // Case does not matter, but the spelling does: June is written "June", so "Jun" ticks
        // nothing and is missing from the text after OK, while "JAN,feb" comes back as "Jan,Feb".
        const char* text;
        const char* ticks;
        const char* afterOk;
    } cases[] = {
        {"Jan,Mar", "J.J.........", "Jan,Mar"},
        {"JAN,feb,Jun", "JJ..........", "Jan,Feb"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CSelectMonths dialog;
        // Both the text and the modify flag are set before the dialog runs, so that it opens with
        // the selected months active.
        dialog.m_strMonths = c.text;
        dialog.m_bModify = true;
        wxString strTicks;
        bool bSelected = false, bEnabled = false;
        ASSERT_EQ(RunDialog(dialog, wxID_CANCEL,
                            [&](wxDialog& dlg) {
                                strTicks = Ticks(dlg);
                                bSelected = Find<wxRadioButton>(dlg, 1219)->GetValue();
                                bEnabled = AnyEnabled(dlg);
                                ClickOn(dlg, wxID_OK);
                            }),
                  wxID_OK);
        EXPECT_EQ(strTicks, c.ticks);
        EXPECT_TRUE(bSelected);
        EXPECT_TRUE(bEnabled);
        EXPECT_EQ(dialog.m_strMonths, c.afterOk);
    }
}
