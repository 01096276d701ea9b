#include "TorvikQuellbrook/controls/ModalOnTop.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <glib-object.h>

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "TorvikQuellbrook/controls/DialogFit.h"
#include "TorvikQuellbrook/controls/GtkCall.h"
#include "TorvikQuellbrook/controls/WindowFrame.h"

namespace
{
/// The windows modal now, the innermost last.
std::vector<wxWeakRef<wxTopLevelWindow>>& ModalWindows()
{
    static std::vector<wxWeakRef<wxTopLevelWindow>> windows;
    return windows;
}

void Forget(const wxTopLevelWindow* pWindow)
{
    auto& windows = ModalWindows();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [pWindow](const wxWeakRef<wxTopLevelWindow>& w) { return !w || w.get() == pWindow; }),
                  windows.end());
}

wxTopLevelWindow* InnermostModal()
{
    const auto& windows = ModalWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it)
            return it->get();
    return nullptr;
}

using WidgetCheck = int (*)(void* pWidget);
constexpr char IS_MAPPED[] = "gtk_widget_get_mapped";

/// Whether the X server shows the window: a native dialog is shown by GTK, unknown to wxWidgets.
bool IsMapped(wxTopLevelWindow& window)
{
    const auto mapped = GtkCall<WidgetCheck, IS_MAPPED>();
    return window.GetHandle() && mapped && mapped(window.GetHandle());
}

/// Whether the window belongs to the modal one: opened over it, as a drop-down's window is.
bool BelongsTo(wxWindow* pWindow, wxWindow* pModal)
{
    for (wxWindow* pOwner = pWindow; pOwner; pOwner = pOwner->GetParent())
        if (pOwner == pModal)
            return true;
    return false;
}

/// Raises the modal window given and gives it the keys, if it is still the innermost one shown.
extern "C" gboolean BringBack(gpointer pData)
{
    const std::unique_ptr<wxWeakRef<wxTopLevelWindow>> pBack(static_cast<wxWeakRef<wxTopLevelWindow>*>(pData));
    wxTopLevelWindow* pModal = pBack->get();
    if (pModal && pModal == InnermostModal() && IsMapped(*pModal))
        FocusNow(pModal->GetHandle());
    return G_SOURCE_REMOVE;
}

/// Once what moved another window has run its course, the innermost modal window comes back on top.
/// From GLib's own idle, not wxWidgets' pending calls: these wait while a native box runs GTK's
/// loop, to the end of the box.
void BringBackSoon()
{
    if (wxTopLevelWindow* pModal = InnermostModal())
        g_idle_add(BringBack, new wxWeakRef<wxTopLevelWindow>(pModal));
}

/// Another window of the program restacked while a modal one is up. A present asks for the keys with
/// the time of the last click, which the X server refuses once the modal window has had them since:
/// the window is raised over the modal one and no activation says so.
extern "C" gboolean OtherWindowConfigured(void*, void*, gpointer)
{
    BringBackSoon();
    return FALSE;
}

constexpr char WATCHED[] = "tqb-restack-watched";

/// Every top window of the program but the modal one reports its restacking from now on. Only
/// without a window manager: with one, the manager keeps a dialog above the window it belongs to, and
/// the frames it puts round the windows move them as it likes.
void WatchRestacking(const wxDialog& modal)
{
    if (WindowManagerRuns())
        return;
    for (wxWindow* pWindow : wxTopLevelWindows)
    {
        auto* pWidget = static_cast<GObject*>(static_cast<void*>(pWindow->GetHandle()));
        if (pWindow == &modal || !pWidget || g_object_get_data(pWidget, WATCHED))
            continue;
        g_object_set_data(pWidget, WATCHED, pWidget);
        g_signal_connect(pWidget, "configure-event", G_CALLBACK(OtherWindowConfigured), nullptr);
    }
}

/// Every modal dialog's run, native ones included, as it begins and ends.
class ModalRuns : public wxModalDialogHook
{
    int Enter(wxDialog* pDialog) override
    {
        Forget(pDialog);
        ModalWindows().emplace_back(pDialog);
        WatchRestacking(*pDialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* pDialog) override { Forget(pDialog); }
};

/// Whether the event says that a window took the keys: its top window activated, or a control of it
/// given the focus (which can come without a new activation when GTK's view of the active window lags
/// the X server's).
bool TookTheKeys(const wxEvent& event)
{
    if (event.GetEventType() == wxEVT_ACTIVATE)
        return static_cast<const wxActivateEvent&>(event).GetActive();
    return event.GetEventType() == wxEVT_SET_FOCUS;
}

/// Another window of the program took the keys while a modal one is up: the modal one comes back on top.
class ActivationWatch : public wxEventFilter
{
    int FilterEvent(wxEvent& event) override
    {
        if (!TookTheKeys(event))
            return Event_Skip;
        wxTopLevelWindow* pModal = InnermostModal();
        auto* pActivated = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (pModal && pActivated && !BelongsTo(pActivated, pModal))
            BringBackSoon();
        return Event_Skip;
    }
};
} // namespace

void KeepModalWindowsOnTop()
{
    static bool bKept = false;
    if (bKept)
        return;
    bKept = true;
    // Kept for the whole run: the toolkit's lists of hooks and filters hold them to its end.
    (new ModalRuns)->Register();
    wxEvtHandler::AddFilter(new ActivationWatch);
}
