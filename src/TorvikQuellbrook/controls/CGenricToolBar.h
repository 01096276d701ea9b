#pragma once
#include <wx/aui/auibar.h>

/// The main frame's toolbar: a press that hits no button is ignored, and a press on a button gives
/// the keyboard focus back to the frame afterwards, so the toolbar never keeps it.
class CGenricToolBar : public wxAuiToolBar
{
public:
    CGenricToolBar(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    /// The button under a point of the client area; nullptr for none (a negative x is none).
    wxAuiToolBarItem* ButtonAt(const wxPoint& point);

private:
    void OnLeftDown(wxMouseEvent& event);
};
