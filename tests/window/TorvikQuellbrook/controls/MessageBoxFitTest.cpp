// The program's real message box with a long text (a server's refusal of 2 000 characters) on the
// X server, with and without a window manager: it wraps to the screen's width, lies wholly on the
// work area, and Return presses its OK.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/controls/WindowFrame.h"
#include "window/NativeBoxDriver.h"
#include "window/XFrame.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
constexpr char kCaption[] = "Mail refused";

/// A step for the box's driver: once the X server shows the box in the same place twice running
/// (the window manager, when one runs, has framed and placed it), keeps where, then presses Return,
/// which should answer it. A box never steady, or not answered by the key, is given up on, so that
/// the run goes on to fail.
struct SteadyBoxReturn
{
    bool operator()(wxDialog&)
    {
        if (++m_nTicks > 400)
            return m_bGaveUp = true;
        if (m_bPressed)
            return false;
        const XFramedWindow shown = FindXWindow(kCaption);
        const bool bFramed = shown.m_bFound && (!WindowManagerRuns() || shown.m_nTop > 0);
        const bool bSteady = bFramed && m_nSeen > 0 && shown.Framed() == m_box.Framed();
        m_box = shown;
        m_nSeen += bFramed ? 1 : 0;
        if (!bSteady)
            return false;
        m_bPressed = true;
        wxUIActionSimulator().Char(WXK_RETURN);
        return false;
    }

    XFramedWindow m_box;
    bool m_bPressed = false;
    bool m_bGaveUp = false;

private:
    int m_nSeen = 0;
    int m_nTicks = 0;
};

class MessageBoxFitTest : public ShellWindowTest
{
};
} // namespace

TEST_F(MessageBoxFitTest, ALongTextWrapsToTheScreenAndReturnPressesOK)
{
    std::string strWords = "550 5.7.1";
    while (strWords.size() < 2000)
        strWords += " Message refused by the policy of this server: the sender is not allowed";
    std::string strToken = "550 5.7.1 ";
    for (int i = 0; strToken.size() < 2000; ++i)
        strToken += "0123456789abcdef"[i % 16];
    const struct
    {
        const char* m_szName;
        std::string m_text;
    } cases[] = {
        {"words", strWords},
        {"one long word", strToken},
    };
    auto* pOwner = Track(new wxFrame(nullptr, wxID_ANY, "Owner", wxDefaultPosition, wxSize(600, 400)));
    pOwner->Show();
    ASSERT_TRUE(PumpUntilShown(pOwner));
    // The real box, as a person sees it.
    SetMessageBoxHook(MessageBoxHook());
    const wxRect area = XWorkArea();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        SteadyBoxReturn watch;
        NativeBoxDriver driver(std::ref(watch), 50);
        const int nAnswer = TqbMessageBox(wxString::FromUTF8(c.m_text), wxOK | wxICON_ERROR, pOwner, kCaption);
        EXPECT_TRUE(watch.m_bPressed) << "the box was never seen steady";
        EXPECT_FALSE(watch.m_bGaveUp) << "Return did not answer the box";
        EXPECT_EQ(wxID_OK, nAnswer);
        const wxRect box = watch.m_box.Framed();
        EXPECT_TRUE(area.Contains(box)) << watch.m_box.Describe() << " on a work area " << area.width << "x"
                                        << area.height << "+" << area.x << "+" << area.y;
    }
}
