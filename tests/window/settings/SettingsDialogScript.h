#pragma once
#include <functional>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

// Driving the settings dialogs from inside their modal loops.

/// Runs the dialog modally with the script acting on it from inside its loop; a dialog the script
/// leaves open is cancelled through nCancelId, so no test hangs on it.
inline int RunDialog(wxDialog& dialog, int nCancelId, std::function<void(wxDialog&)> script)
{
    dialog.CallAfter([&dialog, nCancelId, script] {
        script(dialog);
        if (dialog.IsModal())
        {
            wxCommandEvent click(wxEVT_BUTTON, nCancelId);
            click.SetEventObject(dialog.FindWindow(nCancelId));
            dialog.ProcessWindowEvent(click);
        }
    });
    return dialog.ShowModal();
}

/// The modal dialog of that class open now, or null.
template <typename T> T* OpenModal()
{
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (T* pDialog = wxDynamicCast(pWindow, T); pDialog && pDialog->IsModal())
            return pDialog;
    return nullptr;
}

inline void TypeInto(wxWindow& dialog, int nId, const wxString& strText)
{
    auto* pEdit = wxDynamicCast(dialog.FindWindow(nId), wxTextCtrl);
    ASSERT_TRUE(pEdit) << nId;
    pEdit->SetValue(strText);
}

inline wxString TypedIn(wxWindow& dialog, int nId)
{
    auto* pEdit = wxDynamicCast(dialog.FindWindow(nId), wxTextCtrl);
    return pEdit ? pEdit->GetValue() : wxString("<missing>");
}

inline void ClickOn(wxWindow& dialog, int nId)
{
    wxWindow* pButton = dialog.FindWindow(nId);
    ASSERT_TRUE(pButton) << nId;
    wxCommandEvent click(wxEVT_BUTTON, nId);
    click.SetEventObject(pButton);
    pButton->ProcessWindowEvent(click);
}

/// Sets a check box as a click would, its handler told.
inline void Tick(wxWindow& dialog, int nId, bool bOn)
{
    auto* pBox = wxDynamicCast(dialog.FindWindow(nId), wxCheckBox);
    ASSERT_TRUE(pBox) << nId;
    pBox->SetValue(bOn);
    wxCommandEvent click(wxEVT_CHECKBOX, nId);
    click.SetEventObject(pBox);
    click.SetInt(bOn ? 1 : 0);
    pBox->ProcessWindowEvent(click);
}
