#include "TorvikQuellbrook/controls/CSSplitter.h"

#include <algorithm>

#include "platform/files/Profile.h"

namespace
{
const wxColour kTrackerColour(172, 192, 205);

wxString ProfileEntry()
{
    wxString strEntry = SPLITTER_PROFILE_SECTION + "\\" + SPLITTER_PROFILE_ENTRY;
    strEntry.Replace("\\", "/");
    return strEntry;
}
}

bool CSSplitter::Create(wxWindow* pParent, const wxRect& rect, wxWindow* pLeftPane, wxWindow* pRightPane)
{
    // Its number names the profile section; it is above the window ids wx allows, so the window takes any id.
    if (!wxWindow::Create(pParent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxCLIP_CHILDREN | wxWANTS_CHARS))
        return false;
    // Tab passes through to the panes: a container that takes the focus itself would keep GTK
    // from going into them. The splitter takes it only while a drag waits for Escape.
    SetCanFocus(false);
    m_pLeft = pLeftPane;
    m_pRight = pRightPane;
    for (wxWindow* pPane : {m_pLeft, m_pRight})
        if (pPane)
            pPane->Reparent(this);
    m_nLeftMinimum = m_nRightMinimum = 10;

    m_pTracker = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(GAP_WIDTH, 1));
    m_pTracker->SetBackgroundColour(kTrackerColour);
    m_pTracker->SetCanFocus(false);
    m_pTracker->Hide();

    // A position kept by an earlier view, brought back into the drag range as a release would be.
    int x = m_nInitialPosition + 2; // the left pane is as wide as the initial position
    const int nStored = GetProfileInt(ProfileEntry(), -1);
    if (nStored >= 0)
    {
        x = nStored + 2;
        if (x < MIN_DRAG_POSITION)
            x = SNAP_POSITION;
        x = std::min(x, MAX_DRAG_POSITION);
    }
    m_rcLeft = wxRect(0, 0, x - 2, GetClientSize().y);
    LayoutAt(x);
    m_nLeftWidth = m_rcLeft.width;

    Bind(wxEVT_SIZE, &CSSplitter::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CSSplitter::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CSSplitter::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CSSplitter::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CSSplitter::OnKeyDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSSplitter::OnCaptureLost, this);
    return true;
}

CSSplitter::~CSSplitter()
{
    if (HasCapture())
        ReleaseMouse();
    if (!m_rcLeft.IsEmpty())
        WriteProfileInt(ProfileEntry(), m_rcLeft.GetRight() + 1);
}

void CSSplitter::LayoutAt(int x)
{
    const wxSize client = GetClientSize();
    m_rcHit = wxRect(x - 5, 0, 10, client.y);
    if (m_pLeft)
    {
        m_rcLeft = wxRect(0, 0, std::max(0, x - 2), client.y);
        m_pLeft->SetSize(m_rcLeft);
        m_pLeft->Refresh();
    }
    if (m_pRight)
    {
        const int nLeft = m_rcLeft.GetRight() + 1 + GAP_WIDTH;
        m_rcRight = wxRect(nLeft, 0, std::max(0, client.x - nLeft), client.y);
        m_pRight->SetSize(m_rcRight);
        m_pRight->Refresh();
    }
}

int CSSplitter::Clamp(int x) const
{
    const wxSize client = GetClientSize();
    x = std::min(x, client.x - m_nRightMinimum);
    // The left limit wins when both apply.
    return std::max(x, m_nLeftMinimum);
}

void CSSplitter::OnSize(wxSizeEvent& event)
{
    event.Skip();
    LayoutAt(m_nLeftWidth + 2);
    LayoutAt(Clamp(m_nLeftWidth + 2));
}

void CSSplitter::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    if (!m_rcHit.Contains(event.GetPosition()))
        return;
    m_pTracker->SetSize(event.GetX() - 2, 0, GAP_WIDTH, GetClientSize().y);
    m_pTracker->Show();
    m_pTracker->Raise();
    if (!HasCapture())
        CaptureMouse();
    m_pSavedFocus = wxWindow::FindFocus();
    SetCanFocus(true);
    SetFocus();
    SetCursor(wxCursor(wxCURSOR_SIZEWE));
    m_bTracking = true;
}

void CSSplitter::OnMotion(wxMouseEvent& event)
{
    if (m_rcHit.Contains(event.GetPosition()))
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
    else if (!m_bTracking)
        SetCursor(wxNullCursor);
    const int x = event.GetX();
    // Outside the drag range the bar stays where it is.
    if (x < MIN_DRAG_POSITION || x > MAX_DRAG_POSITION)
        return;
    if (m_bTracking)
        m_pTracker->Move(Clamp(x) - 2, 0);
    event.Skip();
}

void CSSplitter::OnLeftUp(wxMouseEvent& event)
{
    int x = event.GetX();
    if (x < MIN_DRAG_POSITION)
        x = SNAP_POSITION;
    if (x > MAX_DRAG_POSITION)
        x = MAX_DRAG_POSITION;
    if (m_bTracking)
    {
        x = Clamp(x);
        EndTracking();
        LayoutAt(x);
        m_nLeftWidth = m_rcLeft.width;
    }
    if (m_pRight)
    {
        m_pRight->Hide();
        m_pRight->Show();
    }
    event.Skip();
}

void CSSplitter::EndTracking()
{
    m_pTracker->Hide();
    m_bTracking = false;
    SetCursor(wxNullCursor);
    if (HasCapture())
        ReleaseMouse();
    // The keys go back where they were before the drag.
    SetCanFocus(false);
    if (m_pSavedFocus && m_pSavedFocus != this)
        m_pSavedFocus->SetFocus();
}

void CSSplitter::OnKeyDown(wxKeyEvent& event)
{
    if (m_bTracking && event.GetKeyCode() == WXK_ESCAPE)
    {
        EndTracking();
        return;
    }
    event.Skip();
}

void CSSplitter::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: the drag ends where it began.
    if (m_bTracking)
    {
        m_pTracker->Hide();
        m_bTracking = false;
        SetCanFocus(false);
    }
}
