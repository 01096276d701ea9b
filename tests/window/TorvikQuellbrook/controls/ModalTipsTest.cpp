// The tip of the control a person pressed does not stand over the window it opened: a dialog or a
// message box that runs modally has the tip of the control under the pointer put aside, and the
// control has it again when the window has closed.
#include <string>

#include <glib-object.h>
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/controls/GtkCall.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "window/DrawnWindow.h"
#include "window/ModalDriver.h"
#include "window/NativeBoxDriver.h"
#include "ControlWindowFixture.h"

namespace
{
using TipCheck = int (*)(void* pWidget);
constexpr char HAS_TOOLTIP[] = "gtk_widget_get_has_tooltip";

/// Whether GTK has a tip to show for the control: what it asks when the pointer rests on it.
bool GtkHasTip(wxWindow& control)
{
    const auto hasTip = GtkCall<TipCheck, HAS_TOOLTIP>();
    return hasTip && control.GetHandle() && hasTip(control.GetHandle());
}

using ToplevelList = GList* (*)();
using WidgetCheck = int (*)(void* pWidget);
constexpr char LIST_TOPLEVELS[] = "gtk_window_list_toplevels";
constexpr char IS_MAPPED[] = "gtk_widget_get_mapped";

/// Whether GTK shows a tip now: its tip window is mapped.
bool TipShown()
{
    const auto list = GtkCall<ToplevelList, LIST_TOPLEVELS>();
    const auto mapped = GtkCall<WidgetCheck, IS_MAPPED>();
    if (!list || !mapped)
        return false;
    GList* pWindows = list();
    bool bShown = false;
    for (GList* p = pWindows; p; p = p->next)
        if (std::string(G_OBJECT_TYPE_NAME(p->data)) == "GtkTooltipWindow" && mapped(p->data))
            bShown = true;
    g_list_free(pWindows);
    return bShown;
}

/// What the control under the pointer offers while a modal window runs.
struct TipWhileOpen
{
    bool m_bSeen = false;
    bool m_bHidden = false; ///< the tip shown before went away
    bool m_bWxTip = true;
    bool m_bGtkTip = true;
    void Read(wxWindow& control)
    {
        m_bSeen = true;
        m_bWxTip = control.GetToolTip() != nullptr;
        m_bGtkTip = GtkHasTip(control);
    }
};

class ModalTipsTest : public ControlWindowTest
{
protected:
    void SetUp() override
    {
        ControlWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pButton = Place(new wxButton(m_pFrame, wxID_ANY, "Edit"));
        m_pButton->SetToolTip("Change the settings");
        wxUIActionSimulator mouse;
        mouse.MouseMove(m_pButton->GetScreenRect().GetPosition() + wxPoint(20, 20));
        ASSERT_TRUE(PumpUntil([this] {
            wxPoint pointer;
            return wxFindWindowAtPointer(pointer) == m_pButton;
        }));
        ASSERT_TRUE(GtkHasTip(*m_pButton));
        // As a person who rests the pointer on the button before pressing it sees it.
        ASSERT_TRUE(PumpUntil([] { return TipShown(); }));
    }

    wxButton* m_pButton = nullptr;
};
} // namespace

TEST_F(ModalTipsTest, TheTipUnderThePointerIsAsideWhileADialogRunsAndBackAfter)
{
    TipWhileOpen seen;
    ModalDriver driver([&](wxDialog& dialog) {
        seen.m_bHidden = RunActiveLoopUntil([] { return !TipShown(); });
        seen.Read(*m_pButton);
        dialog.EndModal(wxID_CANCEL);
    });
    wxDialog dialog(m_pFrame, wxID_ANY, "Settings", wxDefaultPosition, wxSize(300, 200));
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    ASSERT_TRUE(seen.m_bSeen);
    EXPECT_TRUE(seen.m_bHidden) << "the tip stood over the modal window";
    EXPECT_FALSE(seen.m_bWxTip);
    EXPECT_FALSE(seen.m_bGtkTip);
    ASSERT_NE(nullptr, m_pButton->GetToolTip());
    EXPECT_EQ("Change the settings", m_pButton->GetToolTipText());
    EXPECT_TRUE(GtkHasTip(*m_pButton));
}

TEST_F(ModalTipsTest, TheTipUnderThePointerIsAsideWhileAMessageBoxRunsAndBackAfter)
{
    // The real box, as a person sees it.
    SetMessageBoxHook(MessageBoxHook());
    TipWhileOpen seen;
    wxStopWatch sinceShown;
    bool bBoxSeen = false;
    NativeBoxDriver driver([&](wxDialog&) {
        if (!bBoxSeen)
            sinceShown.Start();
        bBoxSeen = true;
        seen.m_bHidden = !TipShown();
        if (!seen.m_bHidden && sinceShown.Time() < 5000)
            return false;
        seen.Read(*m_pButton);
        return true;
    });
    EXPECT_EQ(wxID_OK, TqbMessageBox("Saved.", wxOK, m_pFrame));
    ASSERT_TRUE(seen.m_bSeen);
    EXPECT_TRUE(seen.m_bHidden) << "the tip stood over the modal window";
    EXPECT_FALSE(seen.m_bWxTip);
    EXPECT_FALSE(seen.m_bGtkTip);
    EXPECT_EQ("Change the settings", m_pButton->GetToolTipText());
    EXPECT_TRUE(GtkHasTip(*m_pButton));
}
