#include "TorvikQuellbrook/controls/PageKeys.h"

#include <wx/button.h>
#include <wx/textctrl.h>

bool IsOwnEntryOf(const wxWindow& page, const wxWindow* pWindow)
{
    const auto* pText = dynamic_cast<const wxTextCtrl*>(pWindow);
    if (!pText || pText->IsMultiLine())
        return false;
    // A box inside a control of the page (a date picker's, the grid's search boxes) keeps its
    // Return: the picker takes the date typed with it.
    return pWindow->GetParent() == &page;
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
