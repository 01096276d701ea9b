/*
 * Checks two controls, each placed in a shown frame. The date picker's option members are combined
 * into one number by ComposeState, and ApplyState writes that number into the control's state but
 * leaves one bit alone. The search box is driven through its inner text control and its clear
 * button, and its reports are read from the text events that climb to the frame.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/controls/CGenericBCGPDateTimeCtrl.h"
#include "TorvikQuellbrook/controls/CGenericBCGPEdit.h"
#include "ControlWindowFixture.h"

using GridEditorsTest = ControlWindowTest;

TEST_F(GridEditorsTest, DatePickerComposesItsStateFromTheOptionMembers)
{
    auto* pPicker = Place(new CGenericBCGPDateTimeCtrl(m_pFrame, 1413));
    EXPECT_EQ(pPicker->ComposeState(), 0x32);
    const struct
    {
        // Rows one and two differ only in which of the first two flags is set: 0x32 against 0x23,
        // so the second flag gives 0x10, the first 0x01, and modes 1 and 1 the shared 0x22. Modes
        // of -1 with no flag set give 0.
        int first, second, third, dateMode, timeMode;
        int state;
    } cases[] = {
        {0, 1, 0, 1, 1, 0x32}, {1, 0, 0, 1, 1, 0x23}, {0, 0, 1, 0, 0, 0x8E},
        {0, 0, 0, 2, 1, 0x24}, {7, 7, 7, 3, 2, 0x19}, {0, 0, 0, -1, -1, 0x00},
    };
    for (const auto& c : cases)
    {
        pPicker->m_nFirstFlag = c.first;
        pPicker->m_nSecondFlag = c.second;
        pPicker->m_nThirdFlag = c.third;
        pPicker->m_nDateMode = c.dateMode;
        pPicker->m_nTimeMode = c.timeMode;
        EXPECT_EQ(pPicker->ComposeState(), c.state) << c.first << c.second << c.third << c.dateMode << c.timeMode;
    }
    // Applying keeps 0x40 as it was and replaces every other bit.
    pPicker->m_nFirstFlag = 0, pPicker->m_nSecondFlag = 1, pPicker->m_nThirdFlag = 0;
    pPicker->m_nDateMode = 1, pPicker->m_nTimeMode = 1;
    // Every bit is set first, to show which survive: 0xFF & 0x40 is 0x40, and with the composed
    // 0x32 that makes 0x72.
    pPicker->SetState(0xFF, 0xFF);
    pPicker->ApplyState();
    EXPECT_EQ(pPicker->GetState(), 0x72);
    pPicker->SetState(0, 0xFF);
    pPicker->ApplyState();
    EXPECT_EQ(pPicker->GetState(), 0x32);

    const wxDateTime date(14, wxDateTime::Feb, 2025);
    pPicker->SetDate(date);
    EXPECT_EQ(pPicker->GetDate().Format("%Y-%m-%d"), "2025-02-14");
}

TEST_F(GridEditorsTest, SearchBoxShowsItsPicturesPromptAndClearsItsText)
{
    EXPECT_TRUE(CGenericBCGPEdit::UsesFullColourPictures(16));
    EXPECT_TRUE(CGenericBCGPEdit::UsesFullColourPictures(24));
    EXPECT_FALSE(CGenericBCGPEdit::UsesFullColourPictures(8));

    auto* pBox = Place(new CGenericBCGPEdit(m_pFrame, 3, "Search"));
    int nColumnSeen = -1;
    wxString strSeen = "<none>";
    m_pFrame->Bind(wxEVT_TEXT, [&](wxCommandEvent& event) {
        auto* pFrom = dynamic_cast<CGenericBCGPEdit*>(event.GetEventObject());
        // -2 marks an event whose sender is not the box itself, such as its inner text control.
        nColumnSeen = pFrom ? pFrom->GetColumn() : -2;
        strSeen = event.GetString();
    });
    EXPECT_EQ(pBox->GetTextCtrl()->GetHint(), "Search");
    ASSERT_TRUE(pBox->GetSearchPicture().IsOk());
    ASSERT_TRUE(pBox->GetClearPicture().IsOk());
    const wxImage search = pBox->GetSearchPicture().ConvertToImage();
    const wxImage clear = pBox->GetClearPicture().ConvertToImage();
    // The sizes are compared first, so that std::equal does not read past the end of the clear
    // picture; wxImage holds three bytes a pixel.
    const bool bSame = search.GetSize() == clear.GetSize() &&
                       std::equal(search.GetData(), search.GetData() + search.GetWidth() * search.GetHeight() * 3,
                                  clear.GetData());
    // Full colour: a magnifier and a cross; fewer colours: one magnifier for both.
    EXPECT_EQ(bSame, !CGenericBCGPEdit::UsesFullColourPictures(wxDisplayDepth()));
    EXPECT_FALSE(pBox->IsClearShown());

    pBox->GetTextCtrl()->SetValue("Sales");
    EXPECT_EQ(nColumnSeen, 3);
    EXPECT_EQ(strSeen, "Sales");
    EXPECT_TRUE(pBox->IsClearShown());

    wxCommandEvent clearClick(wxEVT_BUTTON);
    wxWindow* pClear = nullptr;
    for (wxWindow* pChild : pBox->GetChildren())
        if (dynamic_cast<wxBitmapButton*>(pChild))
            pClear = pChild;
    ASSERT_TRUE(pClear);
    clearClick.SetEventObject(pClear);
    pClear->ProcessWindowEvent(clearClick);
    EXPECT_EQ(pBox->GetValue(), "");
    // strSeen held "Sales" until now, so an empty string proves that clearing sent its own text
    // event.
    EXPECT_EQ(strSeen, "");
    EXPECT_FALSE(pBox->IsClearShown());
}
