#include "TorvikQuellbrook/controls/PageKeys.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

bool IsOwnEntryOf(const wxWindow& page, const wxWindow* pWindow)
{
    const auto* pText = dynamic_cast<const wxTextCtrl*>(pWindow);
    if (!pText || pText->IsMultiLine())
        return false;
    // A date picker's box counts, a box of a panel on the page (the grid's) does not.
    for (const wxWindow* pOuter = pWindow->GetParent(); pOuter; pOuter = pOuter->GetParent())
    {
        if (pOuter == &page)
            return true;
        if (dynamic_cast<const wxPanel*>(pOuter) || pOuter->IsTopLevel())
            return false;
    }
    return false;
}

void PressMainButtonOnReturn(wxWindow& page, std::function<wxButton*()> mainButton)
{
    page.Bind(wxEVT_CHAR_HOOK, [&page, mainButton = std::move(mainButton)](wxKeyEvent& event) {
        event.Skip();
        const int nKey = event.GetKeyCode();
        if ((nKey != WXK_RETURN && nKey != WXK_NUMPAD_ENTER) || event.HasAnyModifiers() ||
            !IsOwnEntryOf(page, wxWindow::FindFocus()))
            return;
        wxButton* pButton = mainButton();
        if (!pButton || !pButton->IsShownOnScreen() || !pButton->IsEnabled())
            return;
        event.Skip(false);
        // As a click: the page's handler of the button runs now.
        wxCommandEvent pressed(wxEVT_BUTTON, pButton->GetId());
        pressed.SetEventObject(pButton);
        pButton->HandleWindowEvent(pressed);
    });
}
