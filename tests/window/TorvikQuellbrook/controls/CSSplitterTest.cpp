/*
 * Checks the splitter of a domain view: its starting position, the range a drag may reach,
 * cancelling a drag, and storing the position in the profile. NewView shows a view in a frame 1000
 * pixels wide, Drag sends the press, move and release to the splitter, and LeftWidth and RightLeft
 * read the resulting layout. The gap between the panes is 5 pixels wide, and the left pane ends 2
 * pixels short of the point of release.
 */
#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/frame.h>

#include "TorvikQuellbrook/frame/CDomainLeftPage.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "TorvikQuellbrook/controls/CGenricTaskPane.h"
#include "TorvikQuellbrook/controls/CSSplitter.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
// The profile key under which the left width is kept; a test writes it directly to start a view
// from a chosen value.
const char* const kStoredPosition =
    "/Software/Local AppWizard-Generated Applications/Torvik Quellbrook/splt/init_v57355/VertSplitPos";

// A domain view alone in a frame; its domain is never bound here.
class CSSplitterTest : public ShellWindowTest
{
protected:
    CDomainView* NewView()
    {
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "view"));
        m_pView = new CDomainView(m_pFrame, wxID_ANY, DomainOfTab{"ALPHA", m_temp.Path("no-such-folder")});
        m_pFrame->SetClientSize(1000, 600);
        // Sizes are compared only after this wait, since the layout follows the frame's own show
        // and size events.
        m_pFrame->Show();
        // The view fills the frame once the frame is on screen and sized.
        EXPECT_TRUE(PumpUntil([this] {
            return m_pFrame->IsShownOnScreen() && m_pView->GetSize() == m_pFrame->GetClientSize();
        }));
        EXPECT_TRUE(PumpUntilSettled());
        m_pSplitter = m_pView->GetSplitter();
        return m_pView;
    }
    // Waits until the frame is really gone, so that the profile is read or written only after the
    // old view has finished with it.
    void CloseView()
    {
        EXPECT_TRUE(DestroyAndWait(m_pFrame));
    }
    void Mouse(wxEventType type, int x)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 100));
        event.SetEventObject(m_pSplitter);
        m_pSplitter->ProcessWindowEvent(event);
    }
    /// Presses on the gap, moves to x and releases there.
    void Drag(int x)
    {
        // Two pixels into the 5 pixel gap, for example 222 when the left pane is 220 wide. It is
        // worked out anew for each drag because the gap moves.
        const int nGap = LeftWidth() + 2;
        Mouse(wxEVT_LEFT_DOWN, nGap);
        Mouse(wxEVT_MOTION, x);
        Mouse(wxEVT_LEFT_UP, x);
        EXPECT_TRUE(PumpUntilSettled());
    }
    int LeftWidth() const { return m_pView->GetLeftPage()->GetSize().x; }
    int RightLeft() const { return m_pView->GetRightPage()->GetPosition().x; }

    wxFrame* m_pFrame = nullptr;
    CDomainView* m_pView = nullptr;
    CSSplitter* m_pSplitter = nullptr;
};

TEST_F(CSSplitterTest, ANewViewStartsAt220AndAReleaseSnapsIntoTheDragRange)
{
    NewView();
    EXPECT_EQ(220, LeftWidth());
    EXPECT_EQ(225, RightLeft());
    EXPECT_EQ(1000 - 225, m_pView->GetRightPage()->GetSize().x);

    struct Case
    {
        // A release at x gives a left width of x - 2: 250 gives 248 and puts the right pane at
        // 253. From 190 to 270 x is taken as it is. Below 190 it becomes 200, not 190, so 150
        // gives 198; above 270 it becomes 270, which gives 268.
        int m_nRelease;
        int m_nLeftWidth;
    } cases[] = {
        {250, 248},
        {150, 198}, // left of 190: snaps to 200
        {400, 268}, // beyond the upper limit: 270
        {195, 193},
        {270, 268},
        {190, 188},
    };
    for (const Case& c : cases)
    {
        Drag(c.m_nRelease);
        EXPECT_EQ(c.m_nLeftWidth, LeftWidth()) << c.m_nRelease;
        EXPECT_EQ(c.m_nLeftWidth + 5, RightLeft()) << c.m_nRelease;
        EXPECT_FALSE(m_pSplitter->IsTracking());
    }

    // Resizing keeps the left width and gives the right pane the rest.
    m_pFrame->SetClientSize(800, 500);
    // The last case left the pane 188 wide, so with the gap the right pane starts at 193 and gets
    // 800 - 193 = 607.
    EXPECT_TRUE(PumpUntil([this] { return m_pView->GetRightPage()->GetSize() == wxSize(800 - 193, 500); }));
    EXPECT_EQ(188, LeftWidth());
    EXPECT_EQ(800 - 193, m_pView->GetRightPage()->GetSize().x);
    EXPECT_EQ(500, m_pView->GetRightPage()->GetSize().y);
}

TEST_F(CSSplitterTest, EscapeOrAPressOutsideTheGapLeavesTheLayoutAlone)
{
    NewView();
    // The focus is put on a known window first, so the test can check that a cancelled drag leaves
    // it there.
    wxWindow* pFocus = m_pView->GetLeftPage()->GetTaskPane();
    pFocus->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == pFocus; }));
    Mouse(wxEVT_LEFT_DOWN, 222);
    EXPECT_TRUE(m_pSplitter->IsTracking());
    Mouse(wxEVT_MOTION, 260);
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(m_pSplitter);
    m_pSplitter->ProcessWindowEvent(escape);
    EXPECT_FALSE(m_pSplitter->IsTracking());
    // The button is still down when Escape ends the drag, so its release arrives afterwards and
    // must not move the panes to 260.
    Mouse(wxEVT_LEFT_UP, 260);
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(220, LeftWidth());
    EXPECT_EQ(pFocus, wxWindow::FindFocus());

    // A press outside the gap starts no drag; its release changes nothing either.
    Mouse(wxEVT_LEFT_DOWN, 400);
    // 400 lies in the right pane, as the gap covers 220 to 224.
    EXPECT_FALSE(m_pSplitter->IsTracking());
    Mouse(wxEVT_LEFT_UP, 250);
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(220, LeftWidth());
    EXPECT_TRUE(m_pView->GetRightPage()->IsShown());
}

TEST_F(CSSplitterTest, ThePositionIsStoredInTheProfileAndTheNextViewStartsThere)
{
    NewView();
    Drag(250);
    CloseView();
    // Reopened so that the value read next comes from the stored profile.
    ReopenProfile();
    long nStored = 0;
    ASSERT_TRUE(wxConfigBase::Get()->Read(kStoredPosition, &nStored));
    // The left width is stored, not the point of release, which was 250.
    EXPECT_EQ(248, nStored);
    NewView();
    EXPECT_EQ(248, LeftWidth());
    CloseView();

    // A stored value outside the drag range comes back inside it, as a release would.
    struct Case
    {
        // A stored width counts like a release 2 pixels further right. 500 is beyond the limit and
        // gives 268, 20 is too far left and gives 198, and 193 matches a release at 195, within
        // the range, and stays.
        long m_nStored;
        int m_nLeftWidth;
    } cases[] = {{500, 268}, {20, 198}, {193, 193}};
    for (const Case& c : cases)
    {
        wxConfigBase::Get()->Write(kStoredPosition, c.m_nStored);
        NewView();
        EXPECT_EQ(c.m_nLeftWidth, LeftWidth()) << c.m_nStored;
        CloseView();
    }
}
}
