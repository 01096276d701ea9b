/*
 * Window tests for the link control and for the mask functions. One moves the focus with a real
 * Tab key and compares two pictures of the link; one sends click and Return events straight to the
 * link and records what reaches the notify window; the last puts a four-pixel bitmap through
 * CreateMaskBitmap and DrawTransparentBitmap and compares it pixel by pixel.
 */
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/controls/CGenLinkButtons.h"
#include "TorvikQuellbrook/controls/MaskBitmap.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "window/DrawnWindow.h"
#include "window/KeysAndWheel.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
class CGenLinkButtonsTest : public ShellWindowTest
{
};

/// The link as it paints itself now.
wxImage LinkAsDrawn(CGenLinkButtons& link)
{
    // The inner scope ends the memory DC before the bitmap is read: a bitmap should not be
    // converted while it is still selected into a DC.
    wxBitmap bitmap(link.GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        link.Paint(dc);
    }
    return bitmap.ConvertToImage();
}

TEST_F(CGenLinkButtonsTest, TabOnTheXServerBringsTheFocusToTheLinkAndItIsDrawnFramedThen)
{
    auto* pFrame = Track(new wxFrame(nullptr, wxID_ANY, "links"));
    auto* pOwner = new wxPanel(pFrame);
    auto* pBox = new wxTextCtrl(pOwner, wxID_ANY, wxString(), wxPoint(10, 10), wxSize(150, -1));
    auto* pLink = new CGenLinkButtons(pOwner, 1171, "How to add domain information", wxPoint(10, 60));
    pLink->SetBackgroundColour(*wxWHITE);
    pLink->SetSize(pLink->GetBestSize());
    pFrame->Show();
    ASSERT_TRUE(PumpUntilShown(pFrame));
    wxUIActionSimulator keys;
    // The pointer over the frame, where without a window manager the keys go.
    keys.MouseMove(pFrame->GetScreenRect().GetTopLeft() + wxPoint(20, 40));
    pFrame->Raise();
    pBox->SetFocus();
    // The first picture counts as unfocused only once GTK itself has the focus on the text box, so
    // wait for that instead of relying on SetFocus.
    ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*pFrame, *pBox); }));
    const wxImage unfocused = LinkAsDrawn(*pLink);

    keys.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*pFrame, *pLink); }));
    const wxImage focused = LinkAsDrawn(*pLink);
    // The loops below index both pictures by the size of the focused one, so a difference in size
    // has to end the test here.
    ASSERT_EQ(unfocused.GetSize(), focused.GetSize());
    int nDiffering = 0;
    for (int y = 0; y < focused.GetHeight(); ++y)
        for (int x = 0; x < focused.GetWidth(); ++x)
            nDiffering += focused.GetRed(x, y) != unfocused.GetRed(x, y) ||
                          focused.GetGreen(x, y) != unfocused.GetGreen(x, y) ||
                          focused.GetBlue(x, y) != unfocused.GetBlue(x, y);
    EXPECT_GT(nDiffering, 0) << "the link with the focus is drawn as without it";
}

TEST_F(CGenLinkButtonsTest, AClickOrReturnPostsToTheNotifyWindowOnlyWhenNotifyingAndSet)
{
    auto* pFrame = Track(new wxFrame(nullptr, wxID_ANY, "links"));
    auto* pOwner = new wxPanel(pFrame);
    std::vector<wxUIntPtr> posted;
    // Bound to the WM_GENLINK_CLICKED id, so other private messages are not counted. The handler
    // keeps wParam, which is expected to be the link's own id, 1171.
    pOwner->Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent& event) { posted.push_back(event.GetWParam()); },
                 WM_GENLINK_CLICKED);
    pFrame->Show();

    enum Action
    {
        Click,
        ReturnKey
    };
    struct Case
    {
        const char* m_szName;
        int m_nNotifying;
        bool m_bNotifyWindow;
        Action m_action;
        bool m_bPosts;
    } cases[] = {
        {"click", 1, true, Click, true},
        {"Return", 1, true, ReturnKey, true},
        {"notifying off", 0, true, Click, false},
        {"notifying off, Return", 0, true, ReturnKey, false},
        {"no window to notify", 1, false, Click, false},
        {"no window to notify, Return", 1, false, ReturnKey, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        posted.clear();
        // Each case gets a new link, destroyed at its end, so no state of an earlier click or key
        // carries over.
        auto* pLink = new CGenLinkButtons(pOwner, 1171, "Save");
        pLink->m_nNotifying = c.m_nNotifying;
        pLink->m_pNotifyWindow = c.m_bNotifyWindow ? pOwner : nullptr;
        if (c.m_action == Click)
        {
            // A click is a press and then a release. Both go directly to the link's handlers, so
            // this test does not depend on the pointer or the focus.
            for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
            {
                wxMouseEvent mouse(type);
                mouse.SetEventObject(pLink);
                pLink->ProcessWindowEvent(mouse);
            }
        }
        else
        {
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = WXK_RETURN;
            key.SetEventObject(pLink);
            pLink->ProcessWindowEvent(key);
        }
        // Posted: nothing arrives before the events run.
        EXPECT_TRUE(posted.empty());
        // Pumping until settled, not until a message comes, suits the four cases that must post
        // nothing as well: they have no message to wait for.
        EXPECT_TRUE(PumpUntilSettled());
        EXPECT_EQ(c.m_bPosts ? std::vector<wxUIntPtr>{1171} : std::vector<wxUIntPtr>{}, posted);
        pLink->Destroy();
    }
}

TEST_F(CGenLinkButtonsTest, TheMaskMakesTheTopLeftColourTransparentUnlessAColourIsGiven)
{
    // Four pixels: white, white, black, red.
    auto source = [] {
        wxImage image(2, 2);
        image.SetRGB(0, 0, 255, 255, 255);
        image.SetRGB(1, 0, 255, 255, 255);
        image.SetRGB(0, 1, 0, 0, 0);
        image.SetRGB(1, 1, 255, 0, 0);
        return wxBitmap(image, 24);
    };
    struct Case
    {
        const char* m_szName;
        wxColour m_colour;
        // Indexed row by row: i = 2 gives x = 0, y = 1, the black pixel.
        bool m_transparent[4];
    } cases[] = {
        {"no colour: the top-left pixel's", wxNullColour, {true, true, false, false}},
        {"black given", *wxBLACK, {false, false, true, false}},
        {"red given", wxColour(255, 0, 0), {false, false, false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        wxBitmap bitmap = source(), mask;
        CreateMaskBitmap(mask, bitmap, c.m_colour);
        const wxImage maskImage = mask.ConvertToImage(), image = bitmap.ConvertToImage();
        // CreateMaskBitmap also changes the bitmap it is given, so the colours to compare with
        // come from a fresh source.
        const wxImage original = source().ConvertToImage();
        for (int i = 0; i < 4; ++i)
        {
            const int x = i % 2, y = i / 2;
            EXPECT_EQ(c.m_transparent[i] ? 255 : 0, maskImage.GetRed(x, y)) << i;
            // Transparent pixels of the source turn black; the others keep their colour.
            const unsigned char expected = c.m_transparent[i] ? 0 : original.GetRed(x, y);
            EXPECT_EQ(expected, image.GetRed(x, y)) << i;
        }

        // Drawn over green, green shows through exactly where the mask is white.
        wxBitmap target(2, 2, 24);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxGREEN_BRUSH);
            dc.Clear();
            DrawTransparentBitmap(dc, 0, 0, 2, 2, bitmap, mask);
        }
        const wxImage drawn = target.ConvertToImage();
        for (int i = 0; i < 4; ++i)
        {
            const int x = i % 2, y = i / 2;
            // No pixel of the source is pure green, so green here can only be the background
            // showing through.
            const bool bGreen = drawn.GetRed(x, y) == 0 && drawn.GetGreen(x, y) == 255 && drawn.GetBlue(x, y) == 0;
            EXPECT_EQ(c.m_transparent[i], bGreen) << i;
        }
    }
}
}
