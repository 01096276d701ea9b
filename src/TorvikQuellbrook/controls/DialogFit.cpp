#include "TorvikQuellbrook/controls/DialogFit.h"

#include <algorithm>

#include <glib-object.h>

#include <wx/app.h>
#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>

#include "TorvikQuellbrook/controls/DialogPlace.h"
#include "TorvikQuellbrook/controls/GtkCall.h"
#include "TorvikQuellbrook/controls/WindowFrame.h"

namespace
{
ScreenRect ToScreenRect(const wxRect& rect)
{
    return ScreenRect{rect.x, rect.y, rect.width, rect.height};
}

using WindowPresenter = void (*)(void* pWindow);
constexpr char PRESENT_WINDOW[] = "gtk_window_present";

using WindowSizeGetter = void (*)(void* pWindow, int* pWidth, int* pHeight);
using WindowSizeSetter = void (*)(void* pWindow, int nWidth, int nHeight);
constexpr char GET_WINDOW_SIZE[] = "gtk_window_get_size";
constexpr char RESIZE_WINDOW[] = "gtk_window_resize";
constexpr char MOVE_WINDOW[] = "gtk_window_move";

/// As the X server maps the dialog: fitted with its frame, then GTK asks the window manager to
/// activate it, or without one gives it the X input focus itself.
extern "C" gboolean DialogMapped(void* pWidget, void*, gpointer pDialog)
{
    FitMappedWindow(*static_cast<wxTopLevelWindow*>(pDialog));
    if (const WindowPresenter present = GtkCall<WindowPresenter, PRESENT_WINDOW>())
        present(pWidget);
    return FALSE;
}

/// The open drop-down under the window (a combo's popup), if any.
wxComboCtrl* OpenDropDown(wxWindow& window)
{
    for (wxWindow* pChild : window.GetChildren())
    {
        if (pChild->IsTopLevel())
            continue;
        if (auto* pCombo = dynamic_cast<wxComboCtrl*>(pChild); pCombo && pCombo->IsPopupShown())
            return pCombo;
        if (wxComboCtrl* pInner = OpenDropDown(*pChild))
            return pInner;
    }
    return nullptr;
}

/// The name under which a dialog keeps that it takes its keys already.
constexpr char TAKES_KEYS[] = "tqb-takes-keys";
}

void FitMappedWindow(wxTopLevelWindow& window)
{
    const WindowSizeGetter getSize = GtkCall<WindowSizeGetter, GET_WINDOW_SIZE>();
    const WindowSizeSetter resize = GtkCall<WindowSizeSetter, RESIZE_WINDOW>();
    const WindowSizeSetter move = GtkCall<WindowSizeSetter, MOVE_WINDOW>();
    if (!getSize || !resize || !move || !window.GetHandle())
        return;
    int nWidth = 0;
    int nHeight = 0;
    getSize(window.GetHandle(), &nWidth, &nHeight);
    FrameExtents frame = FrameExtentsOf(window);
    if (frame.IsNone())
        if (wxWindow* pOwner = window.GetParent() ? wxGetTopLevelParent(window.GetParent()) : nullptr)
            frame = FrameExtentsOf(*static_cast<wxTopLevelWindow*>(pOwner));
    const wxRect placed = FittedOnOwner(window, wxSize(nWidth, nHeight) + frame.Around());
    const wxSize inside = placed.GetSize() - frame.Around();
    if (inside != wxSize(nWidth, nHeight))
    {
        // Cut to the screen: the content scrolls with the buttons kept in view.
        window.SetMinSize(wxDefaultSize);
        resize(window.GetHandle(), inside.x, inside.y);
    }
    move(window.GetHandle(), placed.x, placed.y);
}

void TakeKeysAsShown(wxTopLevelWindow& dialog)
{
    auto* pWidget = static_cast<GObject*>(static_cast<void*>(dialog.GetHandle()));
    if (!pWidget || g_object_get_data(pWidget, TAKES_KEYS))
        return;
    g_object_set_data(pWidget, TAKES_KEYS, pWidget);
    g_signal_connect(pWidget, "map-event", G_CALLBACK(DialogMapped), &dialog);
    // A drop-down's keys reach its dialog first, which would take Escape as its own Cancel.
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        wxComboCtrl* pOpen = event.GetKeyCode() == WXK_ESCAPE ? OpenDropDown(dialog) : nullptr;
        if (pOpen)
            pOpen->Dismiss();
        else
            event.Skip();
    });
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
