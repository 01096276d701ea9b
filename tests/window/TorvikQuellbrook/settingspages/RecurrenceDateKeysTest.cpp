// The recurrence dialogs worked from the keyboard as a person does it, keys pressed on the X server:
// Return in the start date's box presses OK, as Return in a dialog's box does.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <wx/datectrl.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "TorvikQuellbrook/settingspages/CScheduleMonthly.h"
#include "TorvikQuellbrook/settingspages/CScheduleWeekly.h"
#include "window/DrawnWindow.h"
#include "window/KeysAndWheel.h"
#include "window/ModalDriver.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
class RecurrenceDateKeysTest : public ShellWindowTest
{
};
} // namespace

TEST_F(RecurrenceDateKeysTest, ReturnInTheStartDatesBoxPressesOK)
{
    const struct
    {
        const char* m_szName;
        std::function<std::unique_ptr<CRecurrenceDialog>()> m_make;
    } cases[] = {
        {"daily", [] { return std::make_unique<CScheduleDaily>(); }},
        {"weekly", [] { return std::make_unique<CScheduleWeekly>(); }},
        {"monthly", [] { return std::make_unique<CScheduleMonthly>(); }},
    };
    wxUIActionSimulator keys;
    // The pointer away in the screen's corner, where without a window manager the keys would go.
    keys.MouseMove(0, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        std::unique_ptr<CRecurrenceDialog> pDialog = c.m_make();
        bool bInTheBox = false, bOkPressed = false;
        pDialog->Bind(
            wxEVT_BUTTON, [&](wxCommandEvent& event) {
                bOkPressed = true;
                event.Skip();
            },
            wxID_OK);
        ModalDriver driver(
            [&](wxDialog& shown) {
                ASSERT_TRUE(RunActiveLoopUntil([&] { return HasTheKeys(shown); }));
                pDialog->m_pStartDate->SetFocus();
                bInTheBox = RunActiveLoopUntil([&] { return FocusIsOn(shown, *pDialog->m_pStartDate); });
                keys.Char(WXK_RETURN);
                RunActiveLoopUntil([&] { return bOkPressed; });
                // A dialog that asks for more (the weekly one's days) says so and stays.
                if (shown.IsModal())
                    shown.EndModal(wxID_CANCEL);
            },
            [](wxDialog& shown) { return shown.IsShownOnScreen(); });
        pDialog->ShowModal();
        EXPECT_TRUE(driver.m_bFound);
        EXPECT_TRUE(bInTheBox);
        EXPECT_TRUE(bOkPressed);
    }
}
