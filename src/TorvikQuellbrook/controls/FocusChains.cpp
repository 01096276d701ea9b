#include "TorvikQuellbrook/controls/FocusChains.h"

#include <wx/app.h>
#include <wx/window.h>

namespace
{
void MarkTabOrdersChanged(wxWindow& window)
{
    if (window.GetChildren().empty())
        return;
    // Read by wxWidgets at its next idle, which then builds the chain again.
    window.m_dirtyTabOrder = true;
    for (wxWindow* pChild : window.GetChildren())
        if (!pChild->IsTopLevel())
            MarkTabOrdersChanged(*pChild);
}
}

void RenewFocusChains(wxWindow& window)
{
    MarkTabOrdersChanged(window);
    wxWakeUpIdle();
}
