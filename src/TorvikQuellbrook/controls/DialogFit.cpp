#include "TorvikQuellbrook/controls/DialogFit.h"

#include <algorithm>

#include <glib-object.h>

#include <wx/app.h>
#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>

#include "TorvikQuellbrook/controls/DialogPlace.h"
#include "TorvikQuellbrook/controls/FocusChains.h"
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

/// GTK asks the window manager to activate the window, or without one gives it the X input focus
/// itself.
void Present(void* pWidget)
{
    if (const WindowPresenter present = GtkCall<WindowPresenter, PRESENT_WINDOW>())
        present(pWidget);
}

using WidgetWindowGetter = void* (*)(void* pWidget);
using WindowFocuser = void (*)(void* pGdkWindow, unsigned int nTime);
constexpr char GET_WIDGET_WINDOW[] = "gtk_widget_get_window";
constexpr char FOCUS_WINDOW[] = "gdk_window_focus";

using DisplayOfWindow = void* (*)(void* pGdkWindow);
using DisplaySync = void (*)(void* pDisplay);
constexpr char WINDOW_DISPLAY[] = "gdk_window_get_display";
constexpr char SYNC_DISPLAY[] = "gdk_display_sync";
}

void FocusNow(void* pWidget)
{
    const auto widgetWindow = GtkCall<WidgetWindowGetter, GET_WIDGET_WINDOW>();
    const auto focus = GtkCall<WindowFocuser, FOCUS_WINDOW>();
    void* pGdkWindow = pWidget && widgetWindow ? widgetWindow(pWidget) : nullptr;
    if (!pGdkWindow || !focus)
        return;
    focus(pGdkWindow, 0); // GDK_CURRENT_TIME
    // Sent and answered before this returns: left in the output buffer, it would reach the X server
    // only at the next flush, and what reads the focus meanwhile would find the old one.
    const auto displayOf = GtkCall<DisplayOfWindow, WINDOW_DISPLAY>();
    const auto sync = GtkCall<DisplaySync, SYNC_DISPLAY>();
    if (displayOf && sync)
        sync(displayOf(pGdkWindow));
}

namespace
{

/// As the X server maps the dialog: fitted with its frame, then given the keys.
extern "C" gboolean DialogMapped(void* pWidget, void*, gpointer pDialog)
{
    FitMappedWindow(*static_cast<wxTopLevelWindow*>(pDialog));
    Present(pWidget);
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

/// The owner as the X server shows it, with its frame.
wxRect OwnerRect(const wxWindow& owner)
{
    const auto* pTop = dynamic_cast<const wxTopLevelWindow*>(&owner);
    return pTop ? FramedRectOf(*pTop) : owner.GetScreenRect();
}

/// The name under which a dialog keeps that it takes its keys already.
constexpr char TAKES_KEYS[] = "tqb-takes-keys";
/// The names under which a fitted window keeps the frame it was fitted with, and that it follows
/// its frame.
constexpr char FITTED_FRAME[] = "tqb-fitted-frame";
constexpr char FOLLOWS_FRAME[] = "tqb-follows-frame";

bool SameFrame(const FrameExtents& a, const FrameExtents& b)
{
    return a.m_nLeft == b.m_nLeft && a.m_nRight == b.m_nRight && a.m_nTop == b.m_nTop && a.m_nBottom == b.m_nBottom;
}

/// Seen for each property the window manager sets on the window: once its frame is another than
/// the one it was fitted with, it is fitted again with it.
extern "C" gboolean FrameMaybeSet(void* pWidget, void*, gpointer pWindow)
{
    auto& window = *static_cast<wxTopLevelWindow*>(pWindow);
    const FrameExtents frame = FrameExtentsOf(window);
    const auto* pFitted = static_cast<const FrameExtents*>(g_object_get_data(static_cast<GObject*>(pWidget), FITTED_FRAME));
    if (!frame.IsNone() && (!pFitted || !SameFrame(frame, *pFitted)))
        FitMappedWindow(window);
    return FALSE;
}

/// A window fitted before the window manager framed it, or before it framed it for good, is fitted
/// again once its frame changes: its own may differ from its owner's (a dialog's lower border,
/// say), and it would stand off the centre, or over the work area's edge, by the difference.
void FollowFrame(wxTopLevelWindow& window, const FrameExtents& fitted)
{
    auto* pWidget = static_cast<GObject*>(static_cast<void*>(window.GetHandle()));
    if (!pWidget || !WindowManagerRuns())
        return;
    g_object_set_data_full(pWidget, FITTED_FRAME, new FrameExtents(fitted),
                           [](gpointer pFrame) { delete static_cast<FrameExtents*>(pFrame); });
    if (g_object_get_data(pWidget, FOLLOWS_FRAME))
        return;
    g_object_set_data(pWidget, FOLLOWS_FRAME, pWidget);
    // wxWidgets has GTK tell a top-level window of its properties: it follows its frame so too.
    g_signal_connect(pWidget, "property-notify-event", G_CALLBACK(FrameMaybeSet), &window);
}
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
    FollowFrame(window, frame);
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
    // The drop-down held the keys while it was open; once it has gone, the dialog takes them back.
    dialog.Bind(wxEVT_COMBOBOX_CLOSEUP, [&dialog](wxCommandEvent& event) {
        event.Skip();
        dialog.CallAfter([&dialog] { GiveKeysBackToOwner(&dialog); });
    });
}

void GiveKeysBackToOwner(wxWindow* pOwner)
{
    wxWindow* pTop = pOwner ? wxGetTopLevelParent(pOwner) : nullptr;
    if (!pTop)
        return;
    // Disabled while the dialog ran, the owner's windows would be left out of a keyboard order
    // built meanwhile.
    RenewFocusChains(*pTop);
    if (pTop->IsShown() && pTop->GetHandle())
        FocusNow(pTop->GetHandle());
}

namespace
{
using TypeGetter = GType (*)();
constexpr char GET_WIDGET_TYPE[] = "gtk_widget_get_type";

/// Seen for every widget GTK maps while the box runs: the box's window is fitted as it is about to
/// show, before the window manager places it.
extern "C" gboolean NativeMapped(GSignalInvocationHint*, guint nValues, const GValue* pValues, gpointer pDialog)
{
    auto* pBox = static_cast<wxDialog*>(pDialog);
    if (nValues > 0 && pBox->GetHandle() && g_value_get_object(&pValues[0]) == static_cast<void*>(pBox->GetHandle()))
    {
        FitMappedWindow(*pBox);
        // Without a window manager nobody else gives the box the keys: Return would answer nothing.
        TakeKeysAsShown(*pBox);
    }
    return TRUE; // stays for the next map
}
}

int ShowNativeFitted(wxDialog& dialog)
{
    const auto widgetType = GtkCall<TypeGetter, GET_WIDGET_TYPE>();
    const guint nSignal = widgetType ? g_signal_lookup("map", widgetType()) : 0;
    const gulong nHook = nSignal ? g_signal_add_emission_hook(nSignal, 0, NativeMapped, &dialog, nullptr) : 0;
    const int nResult = dialog.ShowModal();
    if (nHook)
        g_signal_remove_emission_hook(nSignal, nHook);
    GiveKeysBackToOwner(dialog.GetParent());
    return nResult;
}

wxRect FittedOnOwner(const wxTopLevelWindow& dialog, const wxSize& wanted)
{
    wxWindow* pOwner = dialog.GetParent() ? wxGetTopLevelParent(dialog.GetParent()) : wxTheApp->GetTopWindow();
    if (pOwner == &dialog)
        pOwner = nullptr;
    const int nDisplay = wxDisplay::GetFromWindow(pOwner ? pOwner : &dialog);
    const wxRect area = wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
    const ScreenRect placed = PlaceDialog(wanted.x, wanted.y,
                                          pOwner ? ToScreenRect(OwnerRect(*pOwner)) : ScreenRect{},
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
