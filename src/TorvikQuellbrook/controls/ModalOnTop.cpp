#include "TorvikQuellbrook/controls/ModalOnTop.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "TorvikQuellbrook/controls/DialogFit.h"
#include "TorvikQuellbrook/controls/GtkCall.h"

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

/// Every modal dialog's run, native ones included, as it begins and ends.
class ModalRuns : public wxModalDialogHook
{
    int Enter(wxDialog* pDialog) override
    {
        Forget(pDialog);
        ModalWindows().emplace_back(pDialog);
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
        if (!pModal || !pActivated || BelongsTo(pActivated, pModal))
            return Event_Skip;
        // After the activation has run its course: the modal window is raised over the window raised.
        wxWeakRef<wxTopLevelWindow> pBack(pModal);
        wxTheApp->CallAfter([pBack] {
            if (pBack && pBack.get() == InnermostModal() && IsMapped(*pBack))
                FocusNow(pBack->GetHandle());
        });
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
