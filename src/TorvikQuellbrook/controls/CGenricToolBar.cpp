#include "TorvikQuellbrook/controls/CGenricToolBar.h"

#include <wx/toplevel.h>

CGenricToolBar::CGenricToolBar(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxAuiToolBar(pParent, id, pos, size, style)
{
    // Bound dynamically so it runs before the bar's own press handling, which it may skip.
    Bind(wxEVT_LEFT_DOWN, &CGenricToolBar::OnLeftDown, this);
}

wxAuiToolBarItem* CGenricToolBar::ButtonAt(const wxPoint& point)
{
    if (point.x < 0)
        return nullptr;
    wxAuiToolBarItem* pItem = FindToolByPosition(point.x, point.y);
    return pItem && pItem->GetKind() != wxITEM_SEPARATOR ? pItem : nullptr;
}

void CGenricToolBar::OnLeftDown(wxMouseEvent& event)
{
    if (!ButtonAt(event.GetPosition()))
        return;
    event.Skip();
    // After the bar has taken the press (and perhaps the focus with it). Only while the bar's window
    // has the keys: a press that opened a dialog has given them to it, and SetFocus on a window that
    // lacks them presents it, over the dialog.
    CallAfter([this] {
        wxWindow* pParent = GetParent();
        auto* pTop = pParent ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pParent)) : nullptr;
        if (pTop && pTop->IsActive())
            pParent->SetFocus();
    });
}
