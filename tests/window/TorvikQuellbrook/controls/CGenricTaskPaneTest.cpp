/*
 * Drives a task pane with synthetic mouse events and checks which part of a link row is hot and
 * when its command reaches the owner. SetUp builds a shown frame holding an owner panel and a pane
 * with one group of three rows: an empty one, the link "Go" with command 110, and another empty
 * one. The owner's menu handler appends the ids it receives to m_commands, which a test compares
 * after pumping events.
 */
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "TorvikQuellbrook/controls/CGenricTaskPane.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
class CGenricTaskPaneTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // The base set-up can skip or fail without leaving this function, so its state is tested
        // before windows are built.
        if (IsSkipped() || HasFatalFailure())
            return;
        auto* pFrame = Track(new wxFrame(nullptr, wxID_ANY, "pane"));
        m_pOwner = new wxPanel(pFrame);
        m_pOwner->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_commands.push_back(event.GetId()); });
        m_pPane = new CGenricTaskPane;
        ASSERT_TRUE(m_pPane->Create(m_pOwner, 116, "Reports and Settings", wxRect(0, 0, 400, 300)));
        const int nGroup = m_pPane->AddGroup("Reports", true);
        m_pPane->AddTask(nGroup, wxString(), -1, 0);
        m_pPane->AddTask(nGroup, "Go", -1, 110);
        m_pPane->AddTask(nGroup, wxString(), -1, 0);
        pFrame->SetClientSize(400, 300);
        pFrame->Show();
        ASSERT_TRUE(PumpUntilShown(pFrame));
        // Copied after the frame is shown, so TextX and MidY work from the row's rectangle in the
        // shown pane. Index 1 is the link between the two empty rows.
        m_task = m_pPane->GetGroups()[0].m_tasks[1];
    }
    void Mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(m_pPane);
        m_pPane->ProcessWindowEvent(event);
    }
    int TextX() const { return m_task.m_rect.x + 30; }
    int MidY() const { return m_task.m_rect.y + m_task.m_rect.height / 2; }

    wxPanel* m_pOwner = nullptr;
    CGenricTaskPane* m_pPane = nullptr;
    CGenricTaskPane::Task m_task;
    std::vector<int> m_commands;
};

TEST_F(CGenricTaskPaneTest, OnlyTheTextOfALinkIsHotAndAClickThereRunsItsCommand)
{
    // On its text: underlined, and a click posts the command to the owner.
    Mouse(wxEVT_MOTION, TextX(), MidY());
    ASSERT_NE(nullptr, m_pPane->GetHighlighted());
    EXPECT_EQ(110, m_pPane->GetHighlighted()->m_nCommand);
    Mouse(wxEVT_LEFT_UP, TextX(), MidY());
    EXPECT_TRUE(m_commands.empty()); // posted, not yet run
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(std::vector<int>{110}, m_commands);

    // Right of its text, still on its row: nothing is hot and a click does nothing.
    const int nLimit = m_pPane->HotAreaLimit(m_task);
    // A limit below 150 keeps both points below, nLimit + 5 and 350, right of the text yet inside
    // the 400 pixel pane.
    EXPECT_LT(nLimit, 150);
    Mouse(wxEVT_MOTION, nLimit + 5, MidY());
    EXPECT_EQ(nullptr, m_pPane->GetHighlighted());
    Mouse(wxEVT_LEFT_UP, 350, MidY());
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(std::vector<int>{110}, m_commands);

    // A spacer row posts nothing.
    const CGenricTaskPane::Task& spacer = m_pPane->GetGroups()[0].m_tasks[0];
    Mouse(wxEVT_LEFT_UP, spacer.m_rect.x + 5, spacer.m_rect.y + 1);
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(std::vector<int>{110}, m_commands);
}

TEST_F(CGenricTaskPaneTest, AnEmptyTextHasAHotArea36PixelsWide)
{
    EXPECT_EQ(36, m_pPane->HotAreaLimit(CGenricTaskPane::Task{wxString(), -1, 111, {}}));
    // The link's limit must exceed 36, so the width of its text counts.
    EXPECT_GT(m_pPane->HotAreaLimit(m_task), 36);
}
}
