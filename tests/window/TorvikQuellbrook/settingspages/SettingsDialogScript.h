#pragma once
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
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
        if (T* pDialog = dynamic_cast<T*>(pWindow); pDialog && pDialog->IsModal())
            return pDialog;
    return nullptr;
}

inline void TypeInto(wxWindow& dialog, int nId, const wxString& strText)
{
    auto* pEdit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(nId));
    ASSERT_TRUE(pEdit) << nId;
    pEdit->SetValue(strText);
}

inline wxString TypedIn(wxWindow& dialog, int nId)
{
    auto* pEdit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(nId));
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
    auto* pBox = dynamic_cast<wxCheckBox*>(dialog.FindWindow(nId));
    ASSERT_TRUE(pBox) << nId;
    pBox->SetValue(bOn);
    wxCommandEvent click(wxEVT_CHECKBOX, nId);
    click.SetEventObject(pBox);
    click.SetInt(bOn ? 1 : 0);
    pBox->ProcessWindowEvent(click);
}

/// Chooses an entry of a drop-down list as the user would, its handler told.
inline void ChooseIn(wxWindow& window, int nId, const wxString& strEntry)
{
    auto* pList = dynamic_cast<wxChoice*>(window.FindWindow(nId));
    ASSERT_TRUE(pList) << nId;
    ASSERT_TRUE(pList->SetStringSelection(strEntry)) << strEntry;
    wxCommandEvent choice(wxEVT_CHOICE, nId);
    choice.SetEventObject(pList);
    choice.SetInt(pList->GetSelection());
    choice.SetString(strEntry);
    pList->ProcessWindowEvent(choice);
}

/// The entries of a drop-down list, top to bottom.
inline std::vector<wxString> EntriesOf(wxWindow& window, int nId)
{
    std::vector<wxString> entries;
    if (auto* pList = dynamic_cast<wxChoice*>(window.FindWindow(nId)))
        for (unsigned int n = 0; n < pList->GetCount(); ++n)
            entries.push_back(pList->GetString(n));
    return entries;
}

inline wxString ChosenIn(wxWindow& window, int nId)
{
    auto* pList = dynamic_cast<wxChoice*>(window.FindWindow(nId));
    return pList ? pList->GetStringSelection() : wxString("<missing>");
}

inline bool IsTicked(wxWindow& window, int nId)
{
    auto* pBox = dynamic_cast<wxCheckBox*>(window.FindWindow(nId));
    return pBox && pBox->GetValue();
}

/// Works the first shown modal dialog of class T from a timer, for a dialog opened from inside
/// another one's modal loop; one the steps leave open is cancelled.
template <typename T> class NestedModalDriver : public wxTimer
{
public:
    explicit NestedModalDriver(std::function<void(T&)> steps) : m_steps(std::move(steps)) { Start(50); }
    ~NestedModalDriver() override { Stop(); }
    void Notify() override
    {
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (T* pDialog = dynamic_cast<T*>(pWindow); pDialog && pDialog->IsModal() && pDialog->IsShown())
            {
                Stop();
                m_bFound = true;
                m_steps(*pDialog);
                if (pDialog->IsModal())
                    pDialog->EndModal(wxID_CANCEL);
                return;
            }
        if (++m_nTicks > 600)
            Stop();
    }
    bool m_bFound = false;

private:
    std::function<void(T&)> m_steps;
    int m_nTicks = 0;
};
