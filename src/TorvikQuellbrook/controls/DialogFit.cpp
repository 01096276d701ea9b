#include "TorvikQuellbrook/controls/DialogFit.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>

#include "TorvikQuellbrook/controls/DialogPlace.h"

namespace
{
ScreenRect ToScreenRect(const wxRect& rect)
{
    return ScreenRect{rect.x, rect.y, rect.width, rect.height};
}
}

wxRect FittedOnOwner(const wxTopLevelWindow& dialog, const wxSize& wanted)
{
    wxWindow* pOwner = dialog.GetParent() ? wxGetTopLevelParent(dialog.GetParent()) : wxTheApp->GetTopWindow();
    if (pOwner == &dialog)
        pOwner = nullptr;
    const int nDisplay = wxDisplay::GetFromWindow(pOwner ? pOwner : &dialog);
    const wxRect area = wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
    const ScreenRect placed = PlaceDialog(wanted.x, wanted.y,
                                          pOwner ? ToScreenRect(pOwner->GetScreenRect()) : ScreenRect{},
                                          ToScreenRect(area));
    return wxRect(placed.m_nX, placed.m_nY, placed.m_nWidth, placed.m_nHeight);
}

void FitOnOwner(wxTopLevelWindow& dialog)
{
    // What the content asks for; a dialog laid out by hand asks for the size it was given.
    wxSize wanted = dialog.GetSize();
    if (wxSizer* pSizer = dialog.GetSizer())
    {
        wanted = pSizer->ComputeFittingWindowSize(&dialog);
        wanted.IncTo(dialog.GetMinSize());
    }
    const wxRect placed = FittedOnOwner(dialog, wanted);
    if (placed.GetSize() != wanted)
    {
        // Cut to the screen: the content scrolls with the buttons kept in view.
        dialog.SetMinSize(placed.GetSize());
        if (auto* pDialog = dynamic_cast<wxDialog*>(&dialog))
            pDialog->SetLayoutAdaptationMode(wxDIALOG_ADAPTATION_MODE_ENABLED);
    }
    dialog.SetSize(placed);
}
