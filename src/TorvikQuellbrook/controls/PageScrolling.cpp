/*
 * Changes how a scrolled page shows its bars, refits its contents and takes the wheel, reaching
 * GTK functions by name where wxWidgets has no call. KeepScrollBarsShown acts once, while the
 * other two bind handlers that hold a reference to the page and work from then on. When a GTK
 * function is not found, the step that needs it is left out.
 */
#include "TorvikQuellbrook/controls/PageScrolling.h"

#include <algorithm>

#include <glib-object.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/controls/GtkCall.h"

namespace
{
using TypeGetter = GType (*)();
using OverlaySetter = void (*)(void*, gboolean);
using AdjustmentGetter = void* (*)(void*);
using AdjustmentValue = double (*)(void*);
constexpr char GET_SCROLLED_TYPE[] = "gtk_scrolled_window_get_type";
constexpr char SET_OVERLAY[] = "gtk_scrolled_window_set_overlay_scrolling";
constexpr char GET_VADJUSTMENT[] = "gtk_scrolled_window_get_vadjustment";
constexpr char GET_UPPER[] = "gtk_adjustment_get_upper";
constexpr char GET_LOWER[] = "gtk_adjustment_get_lower";
constexpr char GET_PAGE_SIZE[] = "gtk_adjustment_get_page_size";

/// The window's own GTK scrolled window; null when it has none.
void* ScrolledWidget(wxWindow& window)
{
    const auto scrolledType = GtkCall<TypeGetter, GET_SCROLLED_TYPE>();
    void* pWidget = window.GetHandle();
    // The type is checked because callers hand the pointer to GTK functions that accept only a
    // scrolled window.
    if (!scrolledType || !pWidget || !G_TYPE_CHECK_INSTANCE_TYPE(pWidget, scrolledType()))
        return nullptr;
    return pWidget;
}

/// Whether a box of several lines has more of them than it shows.
bool HasLinesToScroll(wxTextCtrl& box)
{
    void* pScrolled = ScrolledWidget(box);
    const auto vadjustment = GtkCall<AdjustmentGetter, GET_VADJUSTMENT>();
    const auto upper = GtkCall<AdjustmentValue, GET_UPPER>();
    const auto lower = GtkCall<AdjustmentValue, GET_LOWER>();
    const auto pageSize = GtkCall<AdjustmentValue, GET_PAGE_SIZE>();
    void* pAdjustment = pScrolled && vadjustment ? vadjustment(pScrolled) : nullptr;
    if (!pAdjustment || !upper || !lower || !pageSize)
        return false;
    // Upper less lower is the height of all the lines. The half-unit margin keeps a rounding
    // difference between the doubles from counting as overflow: 100.3 against a page of 100 does
    // not scroll.
    return upper(pAdjustment) - lower(pAdjustment) > pageSize(pAdjustment) + 0.5;
}

/// Scrolls the page as GTK scrolls it under the wheel: the wheel's lines in the page's units.
void ScrollByWheel(wxScrolledWindow& page, const wxMouseEvent& event)
{
    // One notch of 120 with a delta of 120 and 3 lines per action gives 3. The lower limit of 1
    // prevents a division by zero.
    const int nLines = event.GetWheelRotation() / std::max(1, event.GetWheelDelta()) * event.GetLinesPerAction();
    const wxPoint start = page.GetViewStart();
    // A positive rotation means up on the vertical axis but right on the horizontal one, hence the
    // opposite signs. The -1 leaves the other axis where it is.
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
        page.Scroll(-1, std::max(0, start.y - nLines));
    else
        page.Scroll(std::max(0, start.x + nLines), -1);
}
}

void KeepScrollBarsShown(wxWindow& page)
{
    const auto setOverlay = GtkCall<OverlaySetter, SET_OVERLAY>();
    if (void* pScrolled = ScrolledWidget(page); pScrolled && setOverlay)
        setOverlay(pScrolled, FALSE);
}

void RefitWhenBarsComeOrGo(wxWindow& page, std::function<void()> refit)
{
    page.Bind(wxEVT_IDLE, [&page, refit = std::move(refit), last = wxSize()](wxIdleEvent& event) mutable {
        event.Skip();
        const wxSize client = page.GetClientSize();
        // A hidden page leaves the stored size alone, so a change made meanwhile is noticed once
        // the page is shown. The stored size starts at zero, which makes the first idle with a
        // real size call refit too.
        if (client == last || !page.IsShownOnScreen())
            return;
        // Stored before the call: if refit itself changes the client size, the next idle sees the
        // difference and refits again, so refit has to settle on one size.
        last = client;
        refit();
    });
}

void ScrollPageByWheelEverywhere(wxScrolledWindow& page)
{
    for (wxWindow* pChild : page.GetChildren())
    {
        auto* pBox = dynamic_cast<wxTextCtrl*>(pChild);
        // Single-line boxes and other controls get no handler. For a choice pBox is null, so its
        // wheel goes straight to the page.
        if (!dynamic_cast<wxChoice*>(pChild) && !(pBox && pBox->IsMultiLine()))
            continue;
        pChild->Bind(wxEVT_MOUSEWHEEL, [&page, pBox](wxMouseEvent& event) {
            if (pBox && HasLinesToScroll(*pBox))
            {
                event.Skip();
                return;
            }
            // Without Skip the event ends here, which keeps a choice from changing its selection.
            ScrollByWheel(page, event);
        });
    }
}
