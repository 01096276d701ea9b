#include "TorvikQuellbrook/shell/windows/DialogFit.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>

#include "TorvikQuellbrook/shell/DialogPlace.h"

namespace
{
ScreenRect ToScreenRect(const wxRect& rect)
{
    return ScreenRect{rect.x, rect.y, rect.width, rect.height};
}
}

void FitOnOwner(wxTopLevelWindow& dialog)
{
    wxWindow* pOwner = dialog.GetParent() ? wxGetTopLevelParent(dialog.GetParent()) : wxTheApp->GetTopWindow();
    if (pOwner == &dialog)
        pOwner = nullptr;
    const int nDisplay = wxDisplay::GetFromWindow(pOwner ? pOwner : &dialog);
    const wxRect area = wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();

    // What the content asks for; a dialog laid out by hand asks for the size it was given.
    wxSize wanted = dialog.GetSize();
    if (wxSizer* pSizer = dialog.GetSizer())
    {
        wanted = pSizer->ComputeFittingWindowSize(&dialog);
        wanted.IncTo(dialog.GetMinSize());
    }
    const ScreenRect placed =
        PlaceDialog(wanted.x, wanted.y, pOwner ? ToScreenRect(pOwner->GetScreenRect()) : ScreenRect{},
                    ToScreenRect(area));
    const wxSize size(placed.m_nWidth, placed.m_nHeight);
    if (size != wanted)
    {
        // Cut to the screen: the content scrolls with the buttons kept in view.
        dialog.SetMinSize(size);
        if (auto* pDialog = wxDynamicCast(&dialog, wxDialog))
            pDialog->SetLayoutAdaptationMode(wxDIALOG_ADAPTATION_MODE_ENABLED);
    }
    dialog.SetSize(placed.m_nX, placed.m_nY, placed.m_nWidth, placed.m_nHeight);
}
